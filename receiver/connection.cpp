#include "receiver/connection.h"

#include <utility>
#include <vector>

#include "receiver/incoming.h"
#include "receiver/quit_flag.h"

void* ConnectionThread(void* acceptedSocket) {
    Connection connection;
    connection.socket = static_cast<Socket*>(acceptedSocket);
    connection.ip = SocketRemoteIp(connection.socket);

    if (SocketConnected(connection.socket)) {
        connection.stream = CreateSocketStream(connection.socket);
        std::vector<Text> lines;  // The lines of one look at the socket, reused.
        std::vector<Text> queued;
        bool quit = false;
        while (!quit && SocketConnected(connection.socket)) {
            ReadLines(connection.stream, lines);
            // Each line taken is queued, with the flag read after each as after a line read
            // alone; the lines after the one at which it is found set are dropped, unread as
            // they would have been. What is kept goes into the queue in one go.
            for (Text& line : lines) {
                queued.push_back(std::move(line));
                if (QuitFlag(0) != 0) {
                    quit = true;
                    break;
                }
            }
            lines.clear();
            AddIncomingBatch(connection.ip, queued);
        }
    }

    // A failed liveness test has closed the socket already; only a live one is closed here.
    if (SocketConnected(connection.socket)) CloseSocket(connection.socket);
    if (connection.stream != nullptr) {
        FreeSocketStream(connection.stream);
    } else {
        FreeSocket(connection.socket);
    }
    return nullptr;
}
