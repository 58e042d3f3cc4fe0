/*
 * Checks WaitSocketOrWake against the fixture's listener: timeouts with nothing pending, two
 * raises taken by one wait, a waiting connection, and a raise from another thread ending a wait
 * without limit. Waiter carries the socket and wake-up to the waiting thread and its result back.
 */
#include "platform/socket_wake.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/thread.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;

using SocketWakeTest = ListeningSocketTest;

struct Waiter {
    Socket* socket = nullptr;
    SocketWake* wake = nullptr;
    std::atomic<int> result{-1};  // -1 while waiting, then whether the socket was readable.
};

void* WaitWithoutLimit(void* argument) {
    auto* waiter = static_cast<Waiter*>(argument);
    waiter->result = WaitSocketOrWake(waiter->socket, waiter->wake, -1) ? 1 : 0;
    return nullptr;
}

TEST_F(SocketWakeTest, AWaitEndsForARaiseOrAConnectionAndOtherwiseForItsTimeOut) {
    // A wake-up lives until the process ends.
    static SocketWake* const wake = CreateSocketWake();
    ASSERT_NE(wake, nullptr);
    EXPECT_FALSE(WaitSocketOrWake(listener_, wake, 0)) << "nothing waits";
    EXPECT_FALSE(WaitSocketOrWake(listener_, wake, 20)) << "nothing came in time";

    // Raised twice before a wait: one wait takes both.
    RaiseSocketWake(wake);
    RaiseSocketWake(wake);
    EXPECT_FALSE(WaitSocketOrWake(listener_, wake, kDeadlineMs)) << "woken, nothing to accept";
    EXPECT_FALSE(WaitSocketOrWake(listener_, wake, 0)) << "the raise was taken";

    LoopbackClient client(port_);
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(WaitSocketOrWake(listener_, wake, kDeadlineMs)) << "a connection waits";
    // A connection still waits here, yet a null socket returns false.
    EXPECT_FALSE(WaitSocketOrWake(nullptr, wake, 0)) << "without a socket only the raise counts";
}

TEST_F(SocketWakeTest, ARaiseFromAnotherThreadEndsAWaitWithoutLimit) {
    Waiter waiter;
    waiter.socket = listener_;
    static SocketWake* const wake = CreateSocketWake();
    waiter.wake = wake;
    ASSERT_NE(waiter.wake, nullptr);
    Thread* thread = CreateThread(WaitWithoutLimit, &waiter);
    ASSERT_NE(thread, nullptr);
    // The raise may come before the thread starts waiting; the wait still returns, as a raise
    // carries over to the next wait.
    RaiseSocketWake(waiter.wake);
    WaitThread(thread);
    ReleaseThread(thread);
    // 0: woken with nothing to accept.
    EXPECT_EQ(waiter.result, 0);
}

}  // namespace
