#include "receiver/connection.h"

#include "platform/thread.h"
#include "receiver/accept_order.h"
#include "receiver/incoming.h"
#include "receiver/quit_flag.h"

namespace {

// How long the first look waits for the peer's first bytes. The listener accepts a connection
// the moment it is made, often before the peer has had time to send the line that it sends at
// once; without this wait such a connection would count as late.
constexpr int32_t kFirstLookWaitMs = 5;

// Whether a line has ended in what the peer has sent so far, waiting kFirstLookWaitMs at most
// for its first bytes; peeks, taking nothing.
bool FirstLineEnded(Socket* socket) {
    return SocketReadable(socket, kFirstLookWaitMs) && SocketLineWaiting(socket, kFirstLookBytes);
}

// After a first look that found no line: waits, taking nothing, until the peer's first bytes
// or its close have come, and tells the accept order before any byte is taken.
void AwaitFirstBytes(Socket* socket) {
    char first = 0;
    PeekSocket(socket, &first, 1);
    ReportBytesCame(socket);
}

}  // namespace

void* ConnectionThread(void* acceptedSocket) {
    // Thousands of connections may be busy at once on a few processors: the window's thread
    // is to come first all the same.
    RunBelowMainThread();
    Connection connection;
    connection.socket = static_cast<Socket*>(acceptedSocket);
    connection.ip = SocketRemoteIp(connection.socket);

    const bool prompt = FirstLineEnded(connection.socket);
    ReportFirstLook(connection.socket, prompt);
    if (!prompt) AwaitFirstBytes(connection.socket);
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
