#include "receiver/quit_flag.h"

#include "receiver/listener.h"

Mutex* quitMutex = nullptr;
std::atomic<int32_t> quitting{0};

int32_t QuitFlag(int32_t value) {
    // Another thread stores nothing, so for it the call is a plain read of the one word: the
    // connection threads read it after every line, and would otherwise all contend for the lock.
    if (!IsMainThread()) return quitting.load();
    LockMutex(quitMutex);
    quitting.store(value);
    UnlockMutex(quitMutex);
    // The listener sleeps until something happens; the flag set is such a thing.
    if (value != 0) WakeListener();
    return quitting.load();
}
