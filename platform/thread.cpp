// The parts of the thread layer that the standard library serves on every system: mutexes,
// conditions and the main thread's identity. Starting and waiting for threads is per system.
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Captured during static initialisation, which runs on the thread that then runs main().
const std::thread::id mainThread = std::this_thread::get_id();

}  // namespace

struct CAPABILITY("mutex") Mutex {
    std::mutex mutex;
};

struct Condition {
    std::condition_variable condition;
};

bool IsMainThread() { return std::this_thread::get_id() == mainThread; }

// Mutexes live until the process ends (see the header), so nobody deletes them.
Mutex* CreateMutex() { return new Mutex; }

// The analysis stops here: std::mutex carries no annotations of its own in every library.
void LockMutex(Mutex* mutex) NO_THREAD_SAFETY_ANALYSIS { mutex->mutex.lock(); }

void UnlockMutex(Mutex* mutex) NO_THREAD_SAFETY_ANALYSIS { mutex->mutex.unlock(); }

Condition* CreateCondition() { return std::make_unique<Condition>().release(); }

void FreeCondition(Condition* condition) { delete condition; }

void WaitCondition(Condition* condition, Mutex* mutex, int32_t timeoutMs) {
    // The caller already holds the mutex and keeps holding it afterwards.
    std::unique_lock lock(mutex->mutex, std::adopt_lock);
    if (timeoutMs < 0) {
        condition->condition.wait(lock);
    } else {
        condition->condition.wait_for(lock, std::chrono::milliseconds(timeoutMs));
    }
    lock.release();
}

void SignalCondition(Condition* condition) { condition->condition.notify_all(); }
