#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/socket_handle.h"

namespace {

int Descriptor(const Socket* socket) { return static_cast<int>(socket->handle); }

}  // namespace

void CloseSystemSocket(intptr_t handle) {
    // On Linux the descriptor is gone even when close reports EINTR, so never retry.
    ::close(static_cast<int>(handle));
}

Readiness SystemSocketReadable(intptr_t handle, int32_t timeoutMs) {
    pollfd entry{static_cast<int>(handle), POLLIN, 0};
    const int ready = ::poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready < 0) return Readiness::Failed;
    if (ready == 0) return Readiness::NotReady;
    // poll reports a descriptor that is not open as ready, with POLLNVAL.
    return (entry.revents & POLLNVAL) != 0 ? Readiness::Gone : Readiness::Ready;
}

int32_t SystemReceive(intptr_t handle, char* buffer, int32_t count, bool peek) {
    // Calls that a signal interrupted are retried.
    for (;;) {
        const ssize_t received = ::recv(static_cast<int>(handle), buffer,
                                        static_cast<size_t>(count), peek ? MSG_PEEK : 0);
        if (received >= 0) return static_cast<int32_t>(received);
        if (errno != EINTR) return -1;
    }
}

Socket* CreateTcpSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return AdoptSocket(fd, 0);
}

bool BindSocket(Socket* socket, int32_t port) {
    if (socket->handle == kNoSocket) return false;
    // Lets a new listener take the port while connections that an earlier one closed are in
    // TIME_WAIT; on Linux it does not let two sockets listen on one port.
    const int reuse = 1;
    ::setsockopt(Descriptor(socket), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(static_cast<uint32_t>(port) & 0xFFFFu));
    return ::bind(Descriptor(socket), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == 0;
}

bool ListenSocket(Socket* socket, int32_t backlog) {
    if (socket->handle == kNoSocket) return false;
    // Accepting only ever follows a readiness test, so a connection that vanishes between the
    // two must make accept fail at once instead of blocking the listener.
    const int flags = ::fcntl(Descriptor(socket), F_GETFL);
    if (flags >= 0) ::fcntl(Descriptor(socket), F_SETFL, flags | O_NONBLOCK);
    return ::listen(Descriptor(socket), backlog) == 0;
}

Socket* AcceptSocket(Socket* listener, int32_t timeoutMs) {
    if (!SocketReadable(listener, timeoutMs)) return nullptr;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // The accepted socket blocks, whatever the listener does.
    const int fd =
        ::accept4(Descriptor(listener), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    const bool haveIp = length >= sizeof peer && peer.sin_family == AF_INET;
    return AdoptSocket(fd, haveIp ? static_cast<int32_t>(ntohl(peer.sin_addr.s_addr)) : 0);
}

int32_t SocketLocalPort(const Socket* socket) {
    if (socket->handle == kNoSocket) return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(Descriptor(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

int32_t SocketReadAvail(const Socket* socket) {
    int available = 0;
    if (socket->handle == kNoSocket || ::ioctl(Descriptor(socket), FIONREAD, &available) != 0 ||
        available < 0) {
        return 0;
    }
    return available;
}
