// Starting and waiting for threads over POSIX threads, which let the stack size be chosen.
#include "platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>

namespace {

// A thousand connection threads may run at once: a modest stack keeps their reserve small,
// and none of the program's entries needs more.
constexpr size_t kStackBytes = 512 * 1024;

// How much nicer than the main thread a thread run below it is: its weight in the scheduler is
// about a tenth of the main thread's.
constexpr int kBelowMainNice = 10;

// What the new thread needs, handed to it through pthread_create and owned by it from then on.
struct StartBlock {
    ThreadEntry entry;
    void* argument;
    std::shared_ptr<std::atomic<bool>> running;
};

void* RunEntry(void* raw) {
    const std::unique_ptr<StartBlock> start(static_cast<StartBlock*>(raw));
    start->entry(start->argument);
    start->running->store(false, std::memory_order_release);
    return nullptr;
}

}  // namespace

// The running flag is shared so that a released handle does not take it from the thread.
struct Thread {
    pthread_t id{};
    std::shared_ptr<std::atomic<bool>> running;
    std::mutex joinMutex;  // Guards joined and the join itself.
    bool joined = false;
};

Thread* CreateThread(ThreadEntry entry, void* argument) {
    auto thread = std::make_unique<Thread>();
    thread->running = std::make_shared<std::atomic<bool>>(true);
    auto start = std::make_unique<StartBlock>(StartBlock{entry, argument, thread->running});

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return nullptr;
    pthread_attr_setstacksize(&attributes, kStackBytes);
    const int failed = pthread_create(&thread->id, &attributes, RunEntry, start.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0) return nullptr;
    start.release();  // The new thread owns it now.
    return thread.release();
}

bool ThreadRunning(const Thread* thread) {
    return thread->running->load(std::memory_order_acquire);
}

void WaitThread(Thread* thread) {
    const std::lock_guard lock(thread->joinMutex);
    if (thread->joined) return;
    pthread_join(thread->id, nullptr);
    thread->joined = true;
}

void ReleaseThread(Thread* thread) {
    const std::unique_ptr<Thread> owned(thread);
    const std::lock_guard lock(owned->joinMutex);
    if (owned->joined) return;
    // A thread whose entry has returned is only unwinding: joining it costs nothing and lets
    // the system reclaim it now. A running one is detached and reclaims itself when it ends.
    if (ThreadRunning(owned.get())) {
        pthread_detach(owned->id);
    } else {
        pthread_join(owned->id, nullptr);
    }
}

void RunBelowMainThread() {
    // On Linux the nice value belongs to each thread, named by its own id.
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0) setpriority(PRIO_PROCESS, self, now + kBelowMainNice);
}
