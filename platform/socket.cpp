/*
 * Wraps a system socket handle together with its peer's IPv4 address and seenUnread, the number of
 * bytes seen by peeking but not yet received. Peeks raise that count, receives lower it, and Close
 * and Forget reset it. SocketConnected trusts a nonzero count before it asks the system.
 * AdoptSocket makes the object and FreeSocket deletes it.
 */
#include "platform/socket.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/socket_handle.h"

// Closes the system handle at most once; later calls find kNoSocket and leave the system alone.
void Socket::Close() {
    if (handle != kNoSocket) CloseSystemSocket(handle);
    handle = kNoSocket;
    seenUnread = 0;
}

// Drops the handle without closing it; SocketConnected calls this when the system reports the
// socket gone.
void Socket::Forget() {
    handle = kNoSocket;
    seenUnread = 0;
}

Socket* AdoptSocket(intptr_t handle, int32_t remoteIp) {
    auto socket = std::make_unique<Socket>();
    socket->handle = handle;
    socket->remoteIp = remoteIp;
    return socket.release();
}

int32_t SocketRemoteIp(const Socket* socket) { return socket->remoteIp; }

bool SocketReadable(Socket* socket, int32_t timeoutMs) {
    return socket->handle != kNoSocket &&
           SystemSocketReadable(socket->handle, timeoutMs) == Readiness::Ready;
}

int32_t ReceiveSocket(Socket* socket, char* buffer, int32_t count) {
    if (socket->handle == kNoSocket || count < 0) return -1;
    const int32_t received = SystemReceive(socket->handle, buffer, count, false);
    // seenUnread 10 with 4 received leaves 6; 10 or more received, 0 received or a failure leaves
    // 0.
    socket->seenUnread =
        received > 0 && received < socket->seenUnread ? socket->seenUnread - received : 0;
    return received;
}

int32_t PeekSocket(Socket* socket, char* buffer, int32_t count) {
    if (socket->handle == kNoSocket || count < 0) return -1;
    const int32_t peeked = SystemReceive(socket->handle, buffer, count, true);
    // The count only grows here, so a shorter peek keeps what an earlier, longer peek saw.
    if (peeked > socket->seenUnread) socket->seenUnread = peeked;
    return peeked;
}

bool SocketLineWaiting(const Socket* socket, int32_t maxBytes) {
    // At most maxBytes are peeked, so a line longer than that counts as not waiting.
    const int32_t available = std::min(SocketReadAvail(socket), maxBytes);
    if (available <= 0) return false;
    // On the heap: the callers run on connection threads, whose stacks are kept small.
    std::vector<char> seen(static_cast<size_t>(available));
    const int32_t peeked = SystemReceive(socket->handle, seen.data(), available, true);
    if (peeked <= 0) return false;
    const std::string_view bytes(seen.data(), static_cast<size_t>(peeked));
    // A NUL byte ends a line as "\n" does; the two-argument string_view keeps the NUL that a C
    // string would stop at.
    return bytes.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos;
}

bool SocketConnected(Socket* socket) {
    if (socket->handle == kNoSocket) return false;
    // Waiting bytes make the socket readable with something to read: alive, as the system
    // would say.
    if (socket->seenUnread > 0) return true;
    switch (SystemSocketReadable(socket->handle, 0)) {
        case Readiness::NotReady:
        case Readiness::Failed:
            return true;
        case Readiness::Gone:
            socket->Forget();
            return false;
        case Readiness::Ready:
            break;
    }
    // A socket that is readable with nothing available is taken as closed by the peer, so it is
    // closed here.
    if (SocketReadAvail(socket) > 0) return true;
    socket->Close();
    return false;
}

void CloseSocket(Socket* socket) { socket->Close(); }

void FreeSocket(Socket* socket) { delete socket; }
