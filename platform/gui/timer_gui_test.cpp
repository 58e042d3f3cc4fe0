// The timer, on whichever system is built: TimerTick events from it, counting, at most one
// waiting, pausing, resuming and hurrying, and the rate it reaches here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/thread.h"

namespace {

constexpr int kSettleMs = 2000;

TEST(TimerTest, TicksCountUpFromOne) {
    Timer* timer = CreateTimer(100);
    ASSERT_NE(timer, nullptr);
    for (int32_t tick = 1; tick <= 5; ++tick) {
        ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
        EXPECT_EQ(EventData(), tick);
    }
}

TEST(TimerTest, TheCountStartsAgainAtOneAfterTheLargest32BitCount) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    DropEvents();
    SetTimerTicks(timer, std::numeric_limits<int32_t>::max() - 1);  // Some 248 days later.
    const int32_t expected[] = {std::numeric_limits<int32_t>::max(), 1, 2};
    for (int32_t tick : expected) {
        ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
        EXPECT_EQ(EventData(), tick);
    }
}

TEST(TimerTest, TicksWhileNobodyTakesThemLeaveOneWaiting) {
    Timer* timer = CreateTimer(100);
    DropEvents();
    // Periods in which the window system runs, and the timer with it, but no event is taken. A
    // loaded machine may fire fewer ticks than periods, so the wait goes on until ticks have
    // fired unseen.
    int32_t taken = 0;
    bool skipped = false;
    for (int waited = 0; waited < kSettleMs && !skipped; waited += 100) {
        RunSystemFor(100);
        // Taking what waits: WaitEvent returns at once while the queue is not empty.
        int ticks = 0;
        for (size_t waiting = WaitingEvents(); waiting > 0; --waiting) {
            if (WaitEvent() == TimerTick && EventSource() == timer) {
                ++ticks;
                skipped = EventData() > taken + 1;  // The waiting tick carries the newest count.
                taken = EventData();
            }
        }
        ASSERT_LE(ticks, 1) << "ticks that nobody took wait as one";
    }
    EXPECT_TRUE(skipped) << "no tick stood for several; the last count taken was " << taken;
}

TEST(TimerTest, WhileTheMainThreadIsBusyOneTickWaits) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    const int32_t before = EventData();
    // Busy: twenty periods pass without a message handled.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    DropEvents();
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    // The ticks fired meanwhile were one, handled as one tick.
    EXPECT_LE(EventData(), before + 3);
}

void* ResumeTwice(void* timer) {
    ResumeTimer(static_cast<Timer*>(timer));
    ResumeTimer(static_cast<Timer*>(timer));
    return nullptr;
}

TEST(TimerTest, APausedTimerStaysQuietUntilAnotherThreadResumesIt) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    PauseTimer(timer);
    DropEvents();  // A tick raised before the pause.
    EXPECT_EQ(WaitEventOfKind(TimerTick, 200, timer), 0) << "a paused timer ticks";

    Thread* thread = CreateThread(ResumeTwice, timer);
    ASSERT_NE(thread, nullptr);
    WaitThread(thread);
    ReleaseThread(thread);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    const int32_t resumed = EventData();
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    EXPECT_EQ(EventData(), resumed + 1) << "ticking every period again";

    // A resumption asked for before a pause comes after it.
    ResumeTimer(timer);
    PauseTimer(timer);
    DropEvents();
    EXPECT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    PauseTimer(timer);
}

TEST(TimerTest, AHurriedTimerTicksOnceTheMessagesWaitingAreHandled) {
    Timer* timer = CreateTimer(1);  // A period of a second.
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    HurryTimer(timer);
    HurryTimer(timer);
    // Long before the period's end: the hurried tick is posted at once.
    ASSERT_EQ(WaitEventOfKind(TimerTick, 500, timer), TimerTick);
    EXPECT_EQ(EventData(), 2);
    // And the period goes on.
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    EXPECT_EQ(EventData(), 3);
    // Asked from another thread, as a producer of work does.
    std::thread([timer] { HurryTimer(timer); }).join();
    ASSERT_EQ(WaitEventOfKind(TimerTick, 500, timer), TimerTick);
    EXPECT_EQ(EventData(), 4);

    PauseTimer(timer);
    DropEvents();
    HurryTimer(timer);
    std::thread([timer] { HurryTimer(timer); }).join();
    EXPECT_EQ(WaitEventOfKind(TimerTick, 200, timer), 0) << "a paused timer ticks";
}

TEST(TimerTest, RatesWithoutAWholeMillisecondPeriodMakeNoTimer) {
    for (int32_t rate : {0, -5, 1001}) EXPECT_EQ(CreateTimer(rate), nullptr) << rate;
    EXPECT_NE(CreateTimer(1000), nullptr);
}

// Prints the rate that the timer reaches here, for the notes; under Wine, the figure is Wine's.
TEST(TimerTest, RateUnderThisSystem) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    const int32_t first = EventData();
    const auto start = std::chrono::steady_clock::now();
    int32_t last = first;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        if (WaitEventOfKind(TimerTick, kSettleMs, timer) == TimerTick) last = EventData();
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("timer at 100 Hz: %.1f ticks a second\n", (last - first) / seconds.count());
    EXPECT_GT(last - first, 0);
}

}  // namespace
