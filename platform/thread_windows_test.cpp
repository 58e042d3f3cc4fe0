/*
 * Checks on Windows that RunBelowMainThread takes a started thread from normal to below-normal
 * priority while the main thread stays at normal.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/thread.h"

namespace {

struct Lowered {
    int before = 0;
    int after = 0;
};

void* LowerAndLook(void* argument) {
    auto* lowered = static_cast<Lowered*>(argument);
    lowered->before = GetThreadPriority(GetCurrentThread());
    RunBelowMainThread();
    lowered->after = GetThreadPriority(GetCurrentThread());
    return nullptr;
}

TEST(Thread, AThreadRunBelowTheMainThreadIsBelowNormalAndTheMainThreadIsNot) {
    Lowered lowered;
    Thread* thread = CreateThread(LowerAndLook, &lowered);
    ASSERT_NE(thread, nullptr);
    WaitThread(thread);
    ReleaseThread(thread);
    // The new thread is expected to start at normal priority, so the value read afterwards shows
    // the call's own change.
    EXPECT_EQ(lowered.before, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(lowered.after, THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

}  // namespace
