// The loopback client's part that is the same on every system, over its system half
// (socket_client_system.h).
#include "platform/testing/socket_client.h"

#include <utility>

#include "platform/testing/socket_client_system.h"

// Delegates to the unconnected constructor, so making and binding happen in one place, then
// connects at once; on failure fd_ stays -1, which Connected() reports.
LoopbackClient::LoopbackClient(int32_t port, uint32_t fromIp)
    : LoopbackClient(Unconnected{}, fromIp) {
    ConnectTo(port);
}

LoopbackClient::LoopbackClient(Unconnected, uint32_t fromIp)
    : unconnected_(BoundClientSocket(fromIp)) {}

bool LoopbackClient::ConnectTo(int32_t port) {
    if (unconnected_ < 0) return false;
    // The socket leaves unconnected_ before the connect, so a second ConnectTo returns false and a
    // failed connect leaves no field holding the closed socket.
    const intptr_t socket = std::exchange(unconnected_, -1);
    if (!ConnectClientSocket(socket, port)) {
        CloseClientSocket(socket);
        return false;
    }
    fd_ = socket;
    return true;
}

LoopbackClient::~LoopbackClient() { Close(); }

void LoopbackClient::Close() {
    // Both fields end at -1, so Close can run again, as the destructor does after Reset.
    for (intptr_t* fd : {&fd_, &unconnected_}) {
        if (*fd >= 0) CloseClientSocket(*fd);
        *fd = -1;
    }
}
