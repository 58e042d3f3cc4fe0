// The wake-up is a pipe: raising it writes a byte, the wait polls its reading end beside the
// socket, and taking it empties the pipe.
#include "platform/socket_wake.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/socket_handle.h"

struct SocketWake {
    int readEnd = -1;
    int writeEnd = -1;
};

SocketWake* CreateSocketWake() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    return new SocketWake{ends[0], ends[1]};
}

void RaiseSocketWake(SocketWake* wake) {
    // A full pipe is raised already, so a write that would block is not needed.
    const char byte = 1;
    while (::write(wake->writeEnd, &byte, 1) < 0 && errno == EINTR) {
    }
}

bool WaitSocketOrWake(Socket* socket, SocketWake* wake, int32_t timeoutMs) {
    const bool withSocket = socket != nullptr && socket->handle != kNoSocket;
    pollfd entries[2] = {{wake->readEnd, POLLIN, 0},
                         {withSocket ? static_cast<int>(socket->handle) : -1, POLLIN, 0}};
    const int ready = ::poll(entries, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready <= 0) return false;
    if ((entries[0].revents & POLLIN) != 0) {
        char drained[64];
        while (::read(wake->readEnd, drained, sizeof drained) > 0) {
        }
    }
    return withSocket && (entries[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}
