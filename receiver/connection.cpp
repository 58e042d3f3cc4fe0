#include "receiver/connection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/thread.h"
#include "receiver/accept_order.h"
#include "receiver/incoming.h"
#include "receiver/quit_flag.h"

namespace {

// How much of what has arrived the first look searches for the end of a line.
constexpr int32_t kFirstLookBytes = 8 * 1024;
// How long the first look waits for the peer's first bytes. The listener accepts a connection
// the moment it is made, often before the peer has had time to send the line that it sends at
// once; without this wait such a connection would count as late.
constexpr int32_t kFirstLookWaitMs = 5;

// Whether a line has ended in what the peer has sent so far, waiting kFirstLookWaitMs at most
// for its first bytes; peeks, taking nothing.
bool FirstLineEnded(Socket* socket) {
    if (!SocketReadable(socket, kFirstLookWaitMs)) return false;
    const int32_t available = std::min(SocketReadAvail(socket), kFirstLookBytes);
    if (available <= 0) return false;  // The peer has closed, or the connection failed.
    // On the heap: kept on the stack, it would make every idle connection's thread keep more of
    // its stack.
    std::vector<char> seen(static_cast<size_t>(available));
    const int32_t peeked = PeekSocket(socket, seen.data(), available);
    if (peeked <= 0) return false;
    const std::string_view bytes(seen.data(), static_cast<size_t>(peeked));
    return bytes.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos;
}

}  // namespace

void* ConnectionThread(void* acceptedSocket) {
    // Thousands of connections may be busy at once on a few processors: the window's thread
    // is to come first all the same.
    RunBelowMainThread();
    Connection connection;
    connection.socket = static_cast<Socket*>(acceptedSocket);
    connection.ip = SocketRemoteIp(connection.socket);

    ReportFirstLook(connection.socket, FirstLineEnded(connection.socket));
    bool inAcceptOrder = true;  // Until the first lines are queued.

    if (SocketConnected(connection.socket)) {
        connection.stream = CreateSocketStream(connection.socket);
        Incoming look;  // The lines of one look at the socket.
        look.ip = connection.ip;
        bool quit = false;
        while (!quit && SocketConnected(connection.socket)) {
            ReadLines(connection.stream, look.text, look.ends);
            // Each line taken is queued, with the flag read after each as after a line read
            // alone; the lines after the one at which it is found set are dropped, unread as
            // they would have been. What is kept goes into the queue in one go.
            for (size_t line = 0; line < look.ends.size(); ++line) {
                if (QuitFlag(0) != 0) {
                    look.ends.resize(line + 1);
                    look.text.resize(look.ends.back());
                    quit = true;
                    break;
                }
            }
            if (inAcceptOrder) {
                // The first lines wait for those of the connections accepted before.
                WaitAcceptTurn(connection.socket);
                AddIncoming(look);
                LeaveAcceptOrder(connection.socket);
                inAcceptOrder = false;
            } else {
                AddIncoming(look);
            }
        }
    }
    // A connection that queued nothing leaves here.
    if (inAcceptOrder) LeaveAcceptOrder(connection.socket);

    // A failed liveness test has closed the socket already; only a live one is closed here.
    if (SocketConnected(connection.socket)) CloseSocket(connection.socket);
    if (connection.stream != nullptr) {
        FreeSocketStream(connection.stream);
    } else {
        FreeSocket(connection.socket);
    }
    return nullptr;
}
