// The accept order: the first lines of connections go into the incoming queue in the order the
// listener accepted the connections, whenever those lines had come by the time the connection's
// thread first looked at its socket.
//
// A connection opened after another one closed is, to its sender, plainly later; but each
// connection has a thread of its own, and the threads of connections accepted close together
// would otherwise reach the queue in whatever order the system runs them. So the listener gives
// every connection a number as it accepts it, before it starts the connection's thread, and the
// thread looks at its socket before it reads, waiting a few milliseconds for the peer's first
// bytes (the listener accepts a connection the moment it is made, often before its sender has
// had time to send): a connection whose first line had ended by then is prompt, one that had sent
// nothing or only part of a line is late. A connection's first lines go into the queue after those
// of every one accepted before it whose thread has not looked yet, and of every prompt one of
// the same sender (the same peer address). A new thread may wait seconds for its first turn on a
// processor when thousands of connections are busy, so a connection that has waited
// kAcceptOrderHoldMs for such threads looks at their sockets itself, as each of those threads
// would, and they are prompt or late from then on. They also wait for the late ones of the same
// sender accepted before it whose first lines have come, until they are queued, and for the
// late ones of the same sender still without a line kAcceptOrderHoldMs at most, counted from the
// later of their look and the start of the wait; then those lose their place. Only a sender's own
// connections have an order its lines must keep: another sender's prompt ones, and its late ones
// whose lines have come, hold a connection up for kAcceptOrderHoldMs at most from the start of
// its wait, which keeps the order across senders while threads run promptly without letting a
// slow one hold up everyone; another sender's lineless ones never do.
//
// A late connection's thread takes nothing from its socket until its first bytes have come and it
// has told so. Until then the one that its moment runs out on looks at those bytes itself, and
// when a line has ended there, waits for it as for any whose first lines have come: its sender
// sent it first, and only its thread is slow.
//
// So a connection that has sent nothing, or only part of a line, holds up its sender's later
// connections for a moment at most, and once, as it then loses its place; one whose line had come
// keeps its place ahead of its sender's later ones however late its thread runs; and so does one
// whose line came only after its thread looked (its sender was slow to send after connecting),
// ahead of every connection of its sender opened after that line was sent. Everything after a
// connection's first lines goes into the queue as it comes. A socket that was never given a
// number (a thread started by hand) waits for nobody.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/socket.h"
#include "platform/thread.h"

// How long a late connection still without a line may hold up its sender's next ones, how long a
// connection waits for the first look of the threads of those accepted before it, and for another
// sender's connections whose lines have come.
constexpr int32_t kAcceptOrderHoldMs = 5;
// How much of what a connection's peer has sent is searched for the end of its first line.
constexpr int32_t kFirstLookBytes = 8 * 1024;

// acceptOrderMutex guards the numbers and what is known of them (in accept_order.cpp). It exists
// from before main() on.
extern Mutex* acceptOrderMutex;

// Gives the socket the next number. The listener, before the socket's thread starts.
void JoinAcceptOrder(const Socket* socket) EXCLUDES(acceptOrderMutex);

// Tells what the first look at the socket found: whether a line had ended in what had come.
// Until then, the socket holds up every later one, until one of them looks at it (see above);
// a later one may have found it without a line and its line have come since. The socket's
// thread, once, before it reads; its socket stays open and unread until then.
void ReportFirstLook(const Socket* socket, bool lineEnded) EXCLUDES(acceptOrderMutex);

// Tells, after a first look that found no line, that the peer's first bytes or its close have
// come since: whether a line has ended in them decides, as at the first look, whether the socket
// keeps holding the ones behind it. From then on others no longer look at the socket.
// The socket's thread, once, before it takes any byte from the socket.
void ReportBytesCame(const Socket* socket) EXCLUDES(acceptOrderMutex);

// Waits until no socket accepted before this one holds it up (see above); returns at once when
// this one has no number. The socket's thread, once, with its first lines read.
void WaitAcceptTurn(const Socket* socket) EXCLUDES(acceptOrderMutex);

// Takes the socket's number back, once its first lines are queued or the connection has ended,
// so that it holds nobody up. Does nothing when it has none, so calling it again is harmless.
// Must be called before the socket is freed.
void LeaveAcceptOrder(const Socket* socket) EXCLUDES(acceptOrderMutex);

// How many sockets have a number now: for tests.
size_t AcceptOrderLength() EXCLUDES(acceptOrderMutex);
