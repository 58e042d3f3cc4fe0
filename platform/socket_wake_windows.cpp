// Winsock waits on sockets only, so the wake-up is a datagram socket on the loopback
// interface: raising it sends one empty datagram to itself, the wait selects it beside the
// socket, and taking it reads what came.
#include "platform/socket_wake.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include <atomic>

#include "platform/socket_handle.h"

struct SocketWake {
    SOCKET handle = INVALID_SOCKET;
    sockaddr_in self{};
    // Raised and not yet taken: one datagram stands for any number of raises.
    std::atomic<bool> raised{false};
};

SocketWake* CreateSocketWake() {
    const SOCKET handle =
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (handle == INVALID_SOCKET) return nullptr;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    u_long nonBlocking = 1;
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(handle);
        return nullptr;
    }
    auto* wake = new SocketWake;
    wake->handle = handle;
    wake->self = self;
    return wake;
}

void RaiseSocketWake(SocketWake* wake) {
    if (wake->raised.exchange(true, std::memory_order_acq_rel)) return;
    ::sendto(wake->handle, "", 0, 0, reinterpret_cast<const sockaddr*>(&wake->self),
             sizeof wake->self);
}

bool WaitSocketOrWake(Socket* socket, SocketWake* wake, int32_t timeoutMs) {
    const bool withSocket = socket != nullptr && socket->handle != kNoSocket;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(wake->handle, &readable);
    if (withSocket) FD_SET(static_cast<SOCKET>(socket->handle), &readable);
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int ready = ::select(0, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &timeout);
    if (ready == SOCKET_ERROR || ready == 0) return false;
    if (FD_ISSET(wake->handle, &readable)) {
        // Lowered before reading, so that a raise from now on sends a datagram of its own.
        wake->raised.store(false, std::memory_order_release);
        char drained[16];
        while (::recv(wake->handle, drained, sizeof drained, 0) >= 0) {
        }
    }
    return withSocket && FD_ISSET(static_cast<SOCKET>(socket->handle), &readable);
}
