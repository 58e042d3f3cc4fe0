#include "receiver/listener.h"

#include <atomic>
#include <list>

#include "platform/clock.h"
#include "platform/notify.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "receiver/connection.h"
#include "receiver/quit_flag.h"

int32_t serverPort = 8088;

// Made during static initialisation, so that any thread may count the registry at any time.
Mutex* connectionThreadsMutex = CreateMutex();

namespace {

// The handles of the running connection threads, oldest first.
std::list<Thread*> connectionThreads GUARDED_BY(connectionThreadsMutex);

std::atomic<int32_t> listeningPort{0};

constexpr int32_t kCycleMs = 50;
// Room for the connections of a burst that arrive within one cycle. With room for only a few,
// the system answers the rest of a burst with SYN cookies, and a peer that sends at once then
// loses its connection, and its lines, without being told.
constexpr int32_t kBacklog = kAcceptsPerCycle;

// Tells the user why there is no listener and ends the process, without the exit sequence.
[[noreturn]] void FailStart(const Text& message) {
    Notify(message, 1);
    EndProcess();
}

// Starts a connection thread for one accepted socket and registers it. When no thread can be
// started the connection is closed, and the listener goes on.
void StartConnection(Socket* accepted) EXCLUDES(connectionThreadsMutex) {
    Thread* thread = CreateThread(ConnectionThread, accepted);
    if (thread == nullptr) {
        FreeSocket(accepted);
        return;
    }
    LockMutex(connectionThreadsMutex);
    connectionThreads.push_back(thread);
    UnlockMutex(connectionThreadsMutex);
}

// Drops the handles of the connection threads that have ended.
void ReapConnections() EXCLUDES(connectionThreadsMutex) {
    LockMutex(connectionThreadsMutex);
    for (auto handle = connectionThreads.begin(); handle != connectionThreads.end();) {
        if (ThreadRunning(*handle)) {
            ++handle;
            continue;
        }
        ReleaseThread(*handle);
        handle = connectionThreads.erase(handle);
    }
    UnlockMutex(connectionThreadsMutex);
}

// Waits, without limit, for every registered connection thread to end.
void WaitConnections() EXCLUDES(connectionThreadsMutex) {
    LockMutex(connectionThreadsMutex);
    for (Thread* thread : connectionThreads) WaitThread(thread);
    for (Thread* thread : connectionThreads) ReleaseThread(thread);
    connectionThreads.clear();
    UnlockMutex(connectionThreadsMutex);
}

}  // namespace

int32_t ListeningPort() { return listeningPort.load(); }

size_t ConnectionCount() {
    LockMutex(connectionThreadsMutex);
    const size_t count = connectionThreads.size();
    UnlockMutex(connectionThreadsMutex);
    return count;
}

void* ServerThread(void*) {
    Socket* listener = CreateTcpSocket();
    if (listener == nullptr) FailStart(u"Couldn't create server!");
    if (!BindSocket(listener, serverPort)) {
        FailStart(u"Couldn't bind to port " + IntText(serverPort) + u"!");
    }
    ListenSocket(listener, kBacklog);
    listeningPort.store(SocketLocalPort(listener));

    for (;;) {
        for (int32_t accepts = 0; accepts < kAcceptsPerCycle; ++accepts) {
            Socket* accepted = AcceptSocket(listener, 0);
            if (accepted == nullptr) break;
            StartConnection(accepted);
        }
        ReapConnections();
        Delay(kCycleMs);
        if (QuitFlag(0) != 0) break;
    }

    WaitConnections();
    listeningPort.store(0);
    FreeSocket(listener);
    return nullptr;
}
