/*
 * Checks on Linux that RunBelowMainThread raises only the calling thread's nice value: a started
 * thread reads its own nice value by thread id before and after the call, and the main thread's
 * value must stay as it was.
 */
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/thread.h"

namespace {

// The calling thread's own nice value.
int OwnNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    EXPECT_EQ(errno, 0);
    return nice;
}

struct Lowered {
    int before = 0;
    int after = 0;
};

void* LowerAndLook(void* argument) {
    auto* lowered = static_cast<Lowered*>(argument);
    lowered->before = OwnNice();
    RunBelowMainThread();
    lowered->after = OwnNice();
    return nullptr;
}

TEST(Thread, AThreadRunBelowTheMainThreadIsNicerAndTheMainThreadIsNot) {
    const int mainNice = OwnNice();
    Lowered lowered;
    Thread* thread = CreateThread(LowerAndLook, &lowered);
    ASSERT_NE(thread, nullptr);
    WaitThread(thread);
    ReleaseThread(thread);
    EXPECT_EQ(lowered.before, mainNice);
    // Nice values stop at 19, so a main thread already at nice 15 expects 19 here, not 25.
    EXPECT_EQ(lowered.after, std::min(mainNice + 10, 19));
    EXPECT_EQ(OwnNice(), mainNice);  // Only the calling thread changed.
}

}  // namespace
