// Starting and waiting for threads over the C runtime's _beginthreadex, which sets the C
// runtime up for the new thread and lets the stack reserve be chosen.
#include "platform/thread.h"

#include <windows.h>
// windows.h maps CreateMutex to CreateMutexW; thread.h's CreateMutex is the program's own.
// (Its CreateThread is a function, which ours overloads.)
#undef CreateMutex

#include <process.h>

#include <atomic>
#include <memory>

namespace {

// A thousand connection threads may run at once: a modest stack keeps their reserve small,
// and none of the program's entries needs more.
constexpr unsigned kStackBytes = 512 * 1024;

// What the new thread needs, handed to it through _beginthreadex and owned by it from then on.
struct StartBlock {
    ThreadEntry entry;
    void* argument;
    std::shared_ptr<std::atomic<bool>> running;
};

unsigned __stdcall RunEntry(void* raw) {
    const std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(raw));
    start->entry(start->argument);
    start->running->store(false, std::memory_order_release);
    return 0;
}

}  // namespace

// The running flag is shared so that a released handle does not take it from the thread.
// A thread's handle may be waited on any number of times, by any number of threads at once.
struct Thread {
    HANDLE handle = nullptr;
    std::shared_ptr<std::atomic<bool>> running;
};

Thread* CreateThread(ThreadEntry entry, void* argument) {
    auto thread = std::make_unique<Thread>();
    thread->running = std::make_shared<std::atomic<bool>>(true);
    auto start = std::make_unique<StartBlock>(StartBlock{entry, argument, thread->running});
    const uintptr_t handle = _beginthreadex(nullptr, kStackBytes, RunEntry, start.get(),
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) return nullptr;
    start.release();  // The new thread owns it now.
    thread->handle = reinterpret_cast<HANDLE>(handle);
    return thread.release();
}

bool ThreadRunning(const Thread* thread) {
    return thread->running->load(std::memory_order_acquire);
}

void WaitThread(Thread* thread) { WaitForSingleObject(thread->handle, INFINITE); }

void ReleaseThread(Thread* thread) {
    // Closing the handle does not stop the thread; it is reclaimed when it ends.
    const std::unique_ptr<Thread> owned(thread);
    CloseHandle(owned->handle);
}

void RunBelowMainThread() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); }
