// The connection reader: one thread per accepted connection, which reads lines from its socket
// and queues every non-empty one with the peer's address.
//
// Lines end at a line feed or a NUL byte, carriage returns are dropped, each byte becomes one
// character (kept as that byte), and the end of the connection ends the last line (see
// platform/line_scan.h). A line at its bound (kLineLimit, or less while many connections hold long
// unended lines; see platform/socket_stream.h) is queued as it stands and the rest follows as the
// next line.
//
// The reader takes all the lines that have ended in one look at the socket with one receive and
// queues them in one go, as one record; it reads the quit flag after each of them, as after a line
// read alone, and drops the ones after the line at which it finds the flag set.
//
// It runs below the main thread's priority (RunBelowMainThread), so that however many
// connections are busy, the window answers first.
//
// Before it reads, it peeks at what the peer has sent and tells the accept order whether a line
// has ended there (see accept_order.h); its first lines go into the queue in their turn.
#pragma once

#include <cstdint>

#include "platform/socket.h"
#include "platform/socket_stream.h"

// The state of one connection thread; lives as long as the thread.
struct Connection {
    int32_t ip = 0;                  // The peer's address as recorded at acceptance; 0 if none.
    Socket* socket = nullptr;        // The accepted socket; the stream owns it once there is one.
    SocketStream* stream = nullptr;  // Null until the first liveness test has passed.
};

// Thread entry of a connection; acceptedSocket is a Socket* from AcceptSocket, owned by this
// thread from its start, and perhaps put in the accept order by the listener, which it leaves
// before it frees the socket. Reads and queues lines until the peer closes, the connection fails,
// or the quit flag is found set after a line; then closes the socket exactly once and returns
// null. Queues through AddIncoming, so the incoming queue and quitMutex must exist.
void* ConnectionThread(void* acceptedSocket);
