// IPv4 TCP sockets: the receiver's listening socket and the connections it accepts. The
// program only ever receives; nothing here sends a byte.
//
// A socket belongs to one thread at a time; handing it to another thread hands it over whole.
// No socket is inherited by the processes that this one starts. Functions that take a closed
// socket fail as stated, they do not crash. Addresses are 32-bit numbers whose most significant
// byte is the first octet of the dotted form.
#pragma once

#include <cstdint>

struct Socket;  // An IPv4 TCP socket and what was recorded when it was accepted. Opaque.

// Returns a new, unbound IPv4 TCP stream socket, or null when the system gives none (for
// example, the process may open no more).
Socket* CreateTcpSocket();

// Binds the socket to every IPv4 interface (0.0.0.0) on the low 16 bits of port; 0 lets the
// system choose a free port. Never while another socket, of this process or another, is bound
// to the port, whatever options that one asked for; and no other socket can share the port
// afterwards. Where the system allows it on those terms, the port is free again for a new
// listener while connections of an earlier one linger after their close. Returns false when the
// bind fails (for example, the port is in use).
bool BindSocket(Socket* socket, int32_t port);

// Makes a bound socket listen, with room for backlog connections that wait to be accepted, or
// for as many as the system allows when that is fewer. Returns false on failure.
bool ListenSocket(Socket* socket, int32_t backlog);

// Accepts one waiting connection, waiting for one at most timeoutMs (0: look once and never
// block). Returns the connected socket, which records the peer's address, or null when there
// is none in time or the accept fails for any reason (an interrupted call, a peer that reset
// before its accept, none left to the process): callers just try again later.
Socket* AcceptSocket(Socket* listener, int32_t timeoutMs);

// Returns the peer's IPv4 address as recorded at acceptance; 0 when the system gave none or
// the socket was not accepted.
int32_t SocketRemoteIp(const Socket* socket);

// Returns the local port the socket is bound to, or 0 when it is unbound or closed.
int32_t SocketLocalPort(const Socket* socket);

// Waits at most timeoutMs (0: not at all) for the socket to become readable: data, the peer's
// close or an error. Returns false when it is not, when the test fails or the socket is closed.
bool SocketReadable(Socket* socket, int32_t timeoutMs);

// Returns how many bytes can be received now without blocking; 0 when none, when the query
// fails or the socket is closed.
int32_t SocketReadAvail(const Socket* socket);

// Receives up to count bytes into buffer, blocking until at least one has arrived. Returns the
// number received, 0 when the peer has closed, -1 on an error or a closed socket.
int32_t ReceiveSocket(Socket* socket, char* buffer, int32_t count);

// Like ReceiveSocket, but leaves the bytes in the socket: the next receive gets them again.
int32_t PeekSocket(Socket* socket, char* buffer, int32_t count);

// Whether a line feed or a NUL byte lies in the first maxBytes of what waits to be received;
// looks without taking anything and changes nothing. It never blocks while nobody receives from
// the socket meanwhile, so a thread other than the socket's owner may ask, at a moment when the
// owner neither receives from the socket nor closes it. False for a closed socket.
bool SocketLineWaiting(const Socket* socket, int32_t maxBytes);

// The liveness test; never blocks. A closed socket is dead. A socket that is not readable now
// (or whose readiness test fails), or that has bytes to read, is alive. A readable socket with
// nothing to read has been closed by its peer or has failed: it is closed now, and is dead. A
// socket whose system socket something else has closed is dead and counts as closed, and its
// handle is never closed again.
bool SocketConnected(Socket* socket);

// Closes the system's socket; the handle stays valid and counts as closed. Closing a closed
// socket does nothing.
void CloseSocket(Socket* socket);

// Closes the socket if it is still open and frees the handle. Null is ignored.
void FreeSocket(Socket* socket);
