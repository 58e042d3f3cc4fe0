// The wake-up is an event object. The socket is tied to an event of its own for as long as a
// wait lasts (WSAEventSelect), so that one wait of the system covers both.
#include "platform/socket_wake.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include "platform/socket_handle.h"

struct SocketWake {
    HANDLE raised = nullptr;   // Auto-reset: a wait that returns for it takes it.
    WSAEVENT ready = nullptr;  // The socket's readiness, while a wait lasts.
};

SocketWake* CreateSocketWake() {
    const HANDLE raised = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (raised == nullptr) return nullptr;
    const WSAEVENT ready = WSACreateEvent();
    if (ready == WSA_INVALID_EVENT) {
        CloseHandle(raised);
        return nullptr;
    }
    return new SocketWake{raised, ready};
}

void RaiseSocketWake(SocketWake* wake) { SetEvent(wake->raised); }

bool WaitSocketOrWake(Socket* socket, SocketWake* wake, int32_t timeoutMs) {
    const bool withSocket = socket != nullptr && socket->handle != kNoSocket;
    const auto handle = static_cast<SOCKET>(socket == nullptr ? kNoSocket : socket->handle);
    // Tying the socket anew signals the event at once if it is ready already; untying it
    // afterwards leaves the socket as it was, but for its non-blocking mode, which a
    // listening socket has anyway.
    WSAResetEvent(wake->ready);
    if (withSocket && WSAEventSelect(handle, wake->ready, FD_ACCEPT | FD_READ | FD_CLOSE) != 0) {
        return false;
    }
    const HANDLE waited[2] = {wake->raised, wake->ready};
    const DWORD woken =
        WaitForMultipleObjects(withSocket ? 2 : 1, waited, FALSE,
                               timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (withSocket) WSAEventSelect(handle, nullptr, 0);
    if (woken == WAIT_OBJECT_0) {
        // The wake-up taken; the socket may be ready as well.
        return withSocket && SystemSocketReadable(socket->handle, 0) == 1;
    }
    return woken == WAIT_OBJECT_0 + 1;
}
