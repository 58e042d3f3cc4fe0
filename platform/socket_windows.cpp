#include "platform/socket.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include <memory>

struct Socket {
    SOCKET handle = INVALID_SOCKET;
    int32_t remoteIp = 0;
    // Bytes that a peek has shown and no receive has taken yet: they are certainly waiting, so
    // the liveness test can answer without asking the system.
    int32_t seenUnread = 0;

    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { Close(); }

    void Close() {
        if (handle != INVALID_SOCKET) ::closesocket(handle);
        handle = INVALID_SOCKET;
        seenUnread = 0;
    }
};

namespace {

// Returns a new handle that owns handle.
Socket* Adopt(SOCKET handle, int32_t remoteIp) {
    auto socket = std::make_unique<Socket>();
    socket->handle = handle;
    socket->remoteIp = remoteIp;
    return socket.release();
}

// Keeps a socket out of the processes that this one starts, as close-on-exec does elsewhere.
void KeepFromChildren(SOCKET handle) {
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
}

// Returns the readiness of handle for reading: 1 when ready, 0 when not, -1 when the test
// failed. select takes one socket here, so its limit of 64 per set is never reached.
int SelectReadable(SOCKET handle, int32_t timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(handle, &readable);
    const int32_t wait = timeoutMs < 0 ? 0 : timeoutMs;
    timeval timeout{wait / 1000, (wait % 1000) * 1000};
    const int ready = ::select(0, &readable, nullptr, nullptr, &timeout);
    return ready == SOCKET_ERROR ? -1 : ready;
}

// Returns what recv returns: the bytes received, 0 at the peer's orderly close, -1 on error.
int32_t Receive(Socket* socket, char* buffer, int32_t count, int flags) {
    if (socket->handle == INVALID_SOCKET || count < 0) return -1;
    const int received = ::recv(socket->handle, buffer, count, flags);
    return received == SOCKET_ERROR ? -1 : received;
}

}  // namespace

Socket* CreateTcpSocket() {
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) return nullptr;
    return Adopt(handle, 0);
}

bool BindSocket(Socket* socket, int32_t port) {
    if (socket->handle == INVALID_SOCKET) return false;
    // Without it, a socket of another process that asks for SO_REUSEADDR could bind the same
    // port and take connections meant for this one. SO_REUSEADDR itself is not wanted here: on
    // Windows it lets a socket bind a port that another socket is listening on.
    const BOOL exclusive = TRUE;
    ::setsockopt(socket->handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(static_cast<uint32_t>(port) & 0xFFFFu));
    return ::bind(socket->handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ListenSocket(Socket* socket, int32_t backlog) {
    if (socket->handle == INVALID_SOCKET) return false;
    // Accepting only ever follows a readiness test, so a connection that vanishes between the
    // two must make accept fail at once instead of blocking the listener.
    u_long nonBlocking = 1;
    ::ioctlsocket(socket->handle, FIONBIO, &nonBlocking);
    return ::listen(socket->handle, backlog) == 0;
}

Socket* AcceptSocket(Socket* listener, int32_t timeoutMs) {
    if (listener->handle == INVALID_SOCKET || SelectReadable(listener->handle, timeoutMs) != 1) {
        return nullptr;
    }
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET handle = ::accept(listener->handle, reinterpret_cast<sockaddr*>(&peer), &length);
    if (handle == INVALID_SOCKET) return nullptr;
    // An accepted socket takes the listener's non-blocking mode on Windows; it must block.
    u_long nonBlocking = 0;
    ::ioctlsocket(handle, FIONBIO, &nonBlocking);
    KeepFromChildren(handle);
    const bool haveIp = length >= static_cast<int>(sizeof peer) && peer.sin_family == AF_INET;
    return Adopt(handle, haveIp ? static_cast<int32_t>(ntohl(peer.sin_addr.s_addr)) : 0);
}

int32_t SocketRemoteIp(const Socket* socket) { return socket->remoteIp; }

int32_t SocketLocalPort(const Socket* socket) {
    if (socket->handle == INVALID_SOCKET) return 0;
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(socket->handle, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

bool SocketReadable(Socket* socket, int32_t timeoutMs) {
    return socket->handle != INVALID_SOCKET && SelectReadable(socket->handle, timeoutMs) == 1;
}

int32_t SocketReadAvail(const Socket* socket) {
    if (socket->handle == INVALID_SOCKET) return 0;
    u_long available = 0;
    if (::ioctlsocket(socket->handle, FIONREAD, &available) != 0) return 0;
    return available > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(available);
}

int32_t ReceiveSocket(Socket* socket, char* buffer, int32_t count) {
    const int32_t received = Receive(socket, buffer, count, 0);
    socket->seenUnread =
        received > 0 && received < socket->seenUnread ? socket->seenUnread - received : 0;
    return received;
}

int32_t PeekSocket(Socket* socket, char* buffer, int32_t count) {
    const int32_t peeked = Receive(socket, buffer, count, MSG_PEEK);
    if (peeked > socket->seenUnread) socket->seenUnread = peeked;
    return peeked;
}

bool SocketConnected(Socket* socket) {
    if (socket->handle == INVALID_SOCKET) return false;
    // Waiting bytes make the socket readable with something to read: alive, as the system
    // would say.
    if (socket->seenUnread > 0) return true;
    if (SelectReadable(socket->handle, 0) != 1) return true;
    if (SocketReadAvail(socket) > 0) return true;
    socket->Close();
    return false;
}

void CloseSocket(Socket* socket) { socket->Close(); }

void FreeSocket(Socket* socket) { delete socket; }
