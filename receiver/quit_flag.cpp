#include "receiver/quit_flag.h"

#include "receiver/listener.h"

Mutex* quitMutex = nullptr;
std::atomic<int32_t> quitting{0};

int32_t QuitFlag(int32_t value) {
    LockMutex(quitMutex);
    const bool stored = IsMainThread();
    if (stored) quitting.store(value);
    UnlockMutex(quitMutex);
    // The listener sleeps until something happens; the flag set is such a thing.
    if (stored && value != 0) WakeListener();
    return quitting.load();
}
