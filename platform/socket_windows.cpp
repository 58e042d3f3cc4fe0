#include "platform/socket.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include "platform/socket_handle.h"

namespace {

SOCKET Handle(intptr_t handle) { return static_cast<SOCKET>(handle); }

SOCKET Handle(const Socket* socket) { return Handle(socket->handle); }

// Keeps a socket out of the processes that this one starts, as close-on-exec does elsewhere.
void KeepFromChildren(SOCKET handle) {
    SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

void CloseSystemSocket(intptr_t handle) { ::closesocket(Handle(handle)); }

Readiness SystemSocketReadable(intptr_t handle, int32_t timeoutMs) {
    // select takes one socket here, so its limit of 64 per set is never reached.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Handle(handle), &readable);
    const int32_t wait = timeoutMs < 0 ? 0 : timeoutMs;
    timeval timeout{wait / 1000, (wait % 1000) * 1000};
    const int ready = ::select(0, &readable, nullptr, nullptr, &timeout);
    if (ready != SOCKET_ERROR) return ready > 0 ? Readiness::Ready : Readiness::NotReady;
    const int error = ::WSAGetLastError();
    return error == WSAENOTSOCK || error == WSANOTINITIALISED ? Readiness::Gone : Readiness::Failed;
}

int32_t SystemReceive(intptr_t handle, char* buffer, int32_t count, bool peek) {
    const int received = ::recv(Handle(handle), buffer, count, peek ? MSG_PEEK : 0);
    return received == SOCKET_ERROR ? -1 : received;
}

Socket* CreateTcpSocket() {
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) return nullptr;
    return AdoptSocket(static_cast<intptr_t>(handle), 0);
}

bool BindSocket(Socket* socket, int32_t port) {
    if (socket->handle == kNoSocket) return false;
    // Without it, a socket of another process that asks for SO_REUSEADDR could bind the same
    // port and take connections meant for this one. SO_REUSEADDR itself is not wanted here: on
    // Windows it lets a socket bind a port that another socket is listening on.
    const BOOL exclusive = TRUE;
    ::setsockopt(Handle(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(static_cast<uint32_t>(port) & 0xFFFFu));
    return ::bind(Handle(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ListenSocket(Socket* socket, int32_t backlog) {
    if (socket->handle == kNoSocket) return false;
    // Accepting only ever follows a readiness test, so a connection that vanishes between the
    // two must make accept fail at once instead of blocking the listener.
    u_long nonBlocking = 1;
    ::ioctlsocket(Handle(socket), FIONBIO, &nonBlocking);
    // A plain backlog is cut to the provider's "reasonable maximum", a couple of hundred; the
    // negative form is taken as asked, within 200 to 65,535. Where that form is not understood
    // (Wine refuses it, and hands a plain one to the host system as asked), the plain one follows.
    if (::listen(Handle(socket), -backlog) == 0) return true;
    return ::listen(Handle(socket), backlog) == 0;
}

Socket* AcceptSocket(Socket* listener, int32_t timeoutMs) {
    if (!SocketReadable(listener, timeoutMs)) return nullptr;
    sockaddr_in peer{};
    int length = sizeof peer;
    const SOCKET handle = ::accept(Handle(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (handle == INVALID_SOCKET) return nullptr;
    // An accepted socket takes the listener's non-blocking mode on Windows; it must block.
    u_long nonBlocking = 0;
    ::ioctlsocket(handle, FIONBIO, &nonBlocking);
    KeepFromChildren(handle);
    const bool haveIp = length >= static_cast<int>(sizeof peer) && peer.sin_family == AF_INET;
    return AdoptSocket(static_cast<intptr_t>(handle),
                       haveIp ? static_cast<int32_t>(ntohl(peer.sin_addr.s_addr)) : 0);
}

int32_t SocketLocalPort(const Socket* socket) {
    if (socket->handle == kNoSocket) return 0;
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(Handle(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET) {
        return 0;
    }
    return ntohs(address.sin_port);
}

int32_t SocketReadAvail(const Socket* socket) {
    if (socket->handle == kNoSocket) return 0;
    u_long available = 0;
    if (::ioctlsocket(Handle(socket), FIONREAD, &available) != 0) return 0;
    return available > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(available);
}
