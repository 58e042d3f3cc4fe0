// The listener: one thread that accepts TCP connections on serverPort and starts a connection
// thread for each, keeping a registry of those still running.
//
// It sleeps in the system until a connection waits, the quit flag is set or a connection thread
// ends. Then it accepts the connections that are waiting, up to kAcceptsPerCycle of them, puts
// each in the accept order (accept_order.h), starts a thread on ConnectionThread for it, and
// drops the handles of the connection threads that have ended. Once the quit flag is set it
// stops accepting, waits without limit for every registered connection thread to end, closes its
// socket and returns. A peer whose thread cannot be started is closed at once. A peer that cannot
// be accepted for want of a descriptor stays in the system's queue and is taken in once one is
// free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/thread.h"

// The most connections one wake-up of the listener accepts: enough that a burst empties the
// system's queue of waiting connections in a few wake-ups, while the listener still gets to its
// other work (reaping, reading the quit flag) after at most that many thread starts.
constexpr int32_t kAcceptsPerCycle = 1'024;

// The TCP port to listen on; the listener binds its low 16 bits. 8088 until the settings
// store replaces it at start-up, before the listener starts; never changed afterwards.
extern int32_t serverPort;

// connectionThreadsMutex guards the registry of connection threads (connectionThreads in
// listener.cpp): the handles of those the listener started and has not yet dropped. It exists
// from before main() on; only the listener changes the registry.
extern Mutex* connectionThreadsMutex;

// Returns how many connection threads the registry holds now. Any thread.
size_t ConnectionCount() EXCLUDES(connectionThreadsMutex);

// Returns the port that the listener's socket is bound to: 0 before it is bound and once it is
// closed. Any thread. The program shows it nowhere; what drives the listener from outside finds
// it here, since the system's table of listening sockets may not tell which process owns one.
int32_t ListeningPort();

// Thread entry of the listener; ignores its argument and returns null. Binds serverPort on
// every IPv4 interface, accepts until the quit flag is set, then waits for every connection
// thread to end. When the socket cannot be created or bound it shows a serious notification
// ("Couldn't create server!" or "Couldn't bind to port " + serverPort + "!") and ends the
// process with status 0, once the notification is dismissed. The quit flag and the incoming
// queue must exist; one listener at a time.
void* ServerThread(void* unused) EXCLUDES(connectionThreadsMutex);

// Wakes the listener to read the quit flag at once. Any thread.
void WakeListener();
