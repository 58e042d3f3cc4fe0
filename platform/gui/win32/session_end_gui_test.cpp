// The end of the session reaches the program as a close request, and the window answers only
// after the program has had its events. (Wine delivers no console Ctrl+C to test the other.)
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/win32/gadget.h"

namespace {

constexpr int kSettleMs = 3000;

TEST(SessionEndTest, TheEndOfTheSessionWaitsForTheProgram) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    DropEvents();
    // The system asks, then tells; the window answers the second only once the process ends,
    // and the system gives up waiting here after a while.
    std::atomic<bool> answered{false};
    std::thread system([&] {
        DWORD_PTR result = 0;
        EXPECT_TRUE(SendMessageTimeoutW(window->hwnd, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK,
                                        kSettleMs, &result));
        EXPECT_EQ(result, DWORD_PTR{TRUE});
        SendMessageTimeoutW(window->hwnd, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 1500, &result);
        answered = true;
    });
    // The program takes the close request and its events go on while the system waits.
    ASSERT_EQ(WaitEventOfKind(WindowClose, kSettleMs), WindowClose);
    EXPECT_EQ(EventSource(), window);
    EXPECT_FALSE(answered);
    Timer* timer = CreateTimer(100);
    EXPECT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    EXPECT_FALSE(answered);
    system.join();
    EXPECT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
}

}  // namespace
