// A wake-up that a thread waiting for a socket can wait on beside it, so that a thread which
// serves a socket sleeps in the system until there is work or another thread calls for it,
// instead of waking on a timer to look.
#pragma once

#include <cstdint>

#include "platform/socket.h"

struct SocketWake;  // Raised by any thread, taken by the one that waits. Opaque.

// Returns a new wake-up, not raised, or null when the system gives none. It lives until the
// process ends.
SocketWake* CreateSocketWake();

// Raises the wake-up: the wait that is in progress, or the next one, returns. Raising it again
// before a wait has taken it adds nothing. Any thread; never blocks.
void RaiseSocketWake(SocketWake* wake);

// Waits until socket is readable (for a listening socket: a connection waits to be accepted) or
// wake is raised, at most timeoutMs (negative: without limit). A null socket waits for the
// wake-up alone. Takes the wake-up if it was raised. Returns true when the socket is readable.
// One thread at a time waits on a wake-up.
bool WaitSocketOrWake(Socket* socket, SocketWake* wake, int32_t timeoutMs);
