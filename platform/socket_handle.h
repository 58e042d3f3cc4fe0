// A socket of the core (socket.h) as both systems' parts see it. socket.cpp holds what is the
// same everywhere (the bytes a peek has shown, the liveness test built on them, closing and
// freeing); socket_posix.cpp and socket_windows.cpp hold the system calls, including the three
// below that socket.cpp calls. A socket belongs to one thread at a time, as in socket.h.
#pragma once

#include <cstdint>

#include "platform/socket.h"

// The handle of no socket. A handle is kept as a number wide enough for either system's kind:
// a descriptor on Linux, a SOCKET on Windows, whose INVALID_SOCKET is this value too.
constexpr intptr_t kNoSocket = -1;

struct Socket {
    intptr_t handle = kNoSocket;
    int32_t remoteIp = 0;
    // Bytes that a peek has shown and no receive has taken yet: they are certainly waiting, so
    // the liveness test can answer without asking the system.
    int32_t seenUnread = 0;

    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { Close(); }

    // Closes the system's socket, if any; the handle becomes kNoSocket.
    void Close();
    // Lets go of a handle that something else has closed, without closing it: the number may
    // name another socket or file by now. The handle becomes kNoSocket.
    void Forget();
};

// Returns a new socket that owns handle and knows its peer's address (0 for none).
Socket* AdoptSocket(intptr_t handle, int32_t remoteIp);

// Each system's part. Closes the system's socket of handle.
void CloseSystemSocket(intptr_t handle);

// What a test of a handle's readiness for reading found.
enum class Readiness {
    Ready,     // Bytes, the peer's close or an error wait to be read.
    NotReady,  // Nothing yet.
    Failed,    // The test itself failed; nothing is known of the socket.
    Gone,      // The handle names no socket of the system's: something else has closed it.
};

// Each system's part. Tests handle for reading, waiting up to timeoutMs (none when negative).
Readiness SystemSocketReadable(intptr_t handle, int32_t timeoutMs);

// Each system's part. Receives up to count bytes into buffer, or with peek only looks at them:
// the bytes received, 0 at the peer's orderly close, -1 on error.
int32_t SystemReceive(intptr_t handle, char* buffer, int32_t count, bool peek);
