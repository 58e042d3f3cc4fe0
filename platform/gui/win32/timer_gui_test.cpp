// The timer: TimerTick events from it, counting, at most one waiting, and its rate under Wine.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/win32/gadget.h"
#include "platform/thread.h"

namespace {

constexpr int kSettleMs = 2000;

TEST(TimerTest, TicksCountUpFromOneAndStartAgainAfterTheLargestCount) {
    Timer* timer = CreateTimer(100);
    ASSERT_NE(timer, nullptr);
    for (int32_t tick = 1; tick <= 5; ++tick) {
        ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
        EXPECT_EQ(EventData(), tick);
    }
    DropEvents();
    timer->ticks = std::numeric_limits<int32_t>::max() - 1;  // Some 248 days later.
    const int32_t expected[] = {std::numeric_limits<int32_t>::max(), 1, 2};
    for (int32_t tick : expected) {
        ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
        EXPECT_EQ(EventData(), tick);
    }
}

TEST(TimerTest, WhileTheMainThreadIsBusyOneTickWaits) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    const int32_t before = EventData();
    Sleep(200);  // Busy: twenty periods pass without a message handled.
    DropEvents();
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    // The ticks fired meanwhile were one message, handled as one tick.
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

TEST(TimerTest, RatesWithoutAWholeMillisecondPeriodMakeNoTimer) {
    for (int32_t rate : {0, -5, 1001}) EXPECT_EQ(CreateTimer(rate), nullptr) << rate;
    EXPECT_NE(CreateTimer(1000), nullptr);
}

// Prints the rate that the timer reaches here, for the notes; Wine's figure is Wine's.
TEST(TimerTest, RateUnderThisSystem) {
    Timer* timer = CreateTimer(100);
    ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    const int32_t first = EventData();
    const ULONGLONG start = GetTickCount64();
    int32_t last = first;
    while (GetTickCount64() - start < 2000) {
        if (WaitEventOfKind(TimerTick, kSettleMs, timer) == TimerTick) last = EventData();
    }
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000;
    std::printf("timer at 100 Hz: %.1f ticks a second\n", (last - first) / seconds);
    EXPECT_GT(last - first, 0);
}

}  // namespace
