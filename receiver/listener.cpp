#include "receiver/listener.h"

#include <atomic>
#include <list>

#include "platform/clock.h"
#include "platform/notify.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "platform/socket_wake.h"
#include "platform/text.h"
#include "receiver/accept_order.h"
#include "receiver/connection.h"
#include "receiver/quit_flag.h"

int32_t serverPort = 8088;

// Made during static initialisation, so that any thread may count the registry at any time.
Mutex* connectionThreadsMutex = CreateMutex();

namespace {

// The handles of the running connection threads, oldest first.
std::list<Thread*> connectionThreads GUARDED_BY(connectionThreadsMutex);

std::atomic<int32_t> listeningPort{0};

// How long the listener waits before it tries again after an accept failed although a
// connection was waiting (for example, for want of a descriptor), and how often it looks at the
// quit flag when the system gives it no wake-up.
constexpr int32_t kRetryMs = 50;
// How soon it looks again for a connection thread that has said it is ending but whose
// running flag has not cleared yet.
constexpr int32_t kEndingMs = 5;
// Room for the connections of a burst that arrive before the listener gets to them: as many as
// the system gives (Linux cuts it to net.core.somaxconn, 4,096 by default). With room for only a
// few, the system answers the rest of a burst with SYN cookies, and a peer that sends at once
// then loses its connection, and its lines, without being told. And once the room is full, the
// system itself may hand over a sender's connections out of the order it opened them: it drops
// the last step of a handshake that finds no room, so that connection joins the queue only when
// the handshake is repeated, after the sender, taking it for open, has sent its line and opened
// the next one, which may find room first. A listener that starts a thread per connection slowly
// (under Wine, a few hundred a second) meets such bursts from a single busy sender.
constexpr int32_t kBacklog = 65'535;

// Raised when there is something for the listener to do besides accepting: the quit flag set,
// or a connection thread ending. Made on first use, by whichever thread comes first; null when
// the system gave none, and the listener then looks every kRetryMs.
SocketWake* ListenerWake() {
    static SocketWake* const wake = CreateSocketWake();
    return wake;
}

// Connection threads that have finished their work, counted by themselves just before they
// return, and those of them that the listener has dropped from the registry.
std::atomic<uint64_t> connectionsEnded{0};
uint64_t connectionsReaped = 0;  // The listener's own.

// The entry of a connection thread: serves the connection, then tells the listener that its
// handle can go.
void* ServeConnection(void* accepted) {
    ConnectionThread(accepted);
    connectionsEnded.fetch_add(1, std::memory_order_release);
    WakeListener();
    return nullptr;
}

// Tells the user why there is no listener and ends the process, without the exit sequence.
[[noreturn]] void FailStart(const Text& message) {
    Notify(message, 1);
    EndProcess();
}

// Puts one accepted socket in the accept order, starts a connection thread for it and registers
// the thread. When no thread can be started the connection is closed, and the listener goes on.
void StartConnection(Socket* accepted) EXCLUDES(connectionThreadsMutex) {
    JoinAcceptOrder(accepted);
    Thread* thread = CreateThread(ServeConnection, accepted);
    if (thread == nullptr) {
        LeaveAcceptOrder(accepted);
        FreeSocket(accepted);
        return;
    }
    LockMutex(connectionThreadsMutex);
    connectionThreads.push_back(thread);
    UnlockMutex(connectionThreadsMutex);
}

// Accepts one waiting connection and starts its thread; false when none was accepted.
bool Accept(Socket* listener) {
    Socket* accepted = AcceptSocket(listener, 0);
    if (accepted == nullptr) return false;
    StartConnection(accepted);
    return true;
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
        ++connectionsReaped;
    }
    UnlockMutex(connectionThreadsMutex);
}

// Waits, without limit, for every registered connection thread to end.
void WaitConnections() EXCLUDES(connectionThreadsMutex) {
    LockMutex(connectionThreadsMutex);
    for (Thread* thread : connectionThreads) WaitThread(thread);
    for (Thread* thread : connectionThreads) ReleaseThread(thread);
    connectionsReaped += connectionThreads.size();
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

void WakeListener() {
    if (SocketWake* wake = ListenerWake()) RaiseSocketWake(wake);
}

void* ServerThread(void*) {
    Socket* listener = CreateTcpSocket();
    if (listener == nullptr) FailStart(u"Couldn't create server!");
    if (!BindSocket(listener, serverPort)) {
        FailStart(u"Couldn't bind to port " + IntText(serverPort) + u"!");
    }
    ListenSocket(listener, kBacklog);
    listeningPort.store(SocketLocalPort(listener));

    SocketWake* const wake = ListenerWake();
    // After an accept failed although a connection was waiting (for example, for want of a
    // descriptor), that connection must not wake the listener again at once.
    bool backOff = false;
    while (QuitFlag(0) == 0) {
        // Asleep in the system until a connection waits, the quit flag is set or a connection
        // thread ends. Without a wake-up it looks every kRetryMs instead.
        bool waiting = true;
        if (wake != nullptr) {
            const bool ending =
                connectionsEnded.load(std::memory_order_acquire) != connectionsReaped;
            const int32_t timeoutMs = ending ? kEndingMs : backOff ? kRetryMs : -1;
            waiting = WaitSocketOrWake(backOff ? nullptr : listener, wake, timeoutMs) || backOff;
        }
        if (waiting) {
            int32_t accepts = 0;
            while (accepts < kAcceptsPerCycle && Accept(listener)) ++accepts;
            backOff = accepts == 0;
        }
        ReapConnections();
        if (wake == nullptr) Delay(kRetryMs);
    }

    WaitConnections();
    listeningPort.store(0);
    FreeSocket(listener);
    return nullptr;
}
