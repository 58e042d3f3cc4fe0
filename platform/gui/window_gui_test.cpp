// The main window, on whichever system is built: its frame and caption, a rectangle out of
// reach brought onto the screen, and its close request.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/rect.h"
#include "platform/gui/testing/window_drive.h"

namespace {

constexpr int kSettleMs = 2000;

Rect Recorded(Gadget* window) {
    return {WindowX(window), WindowY(window), WindowWidth(window), WindowHeight(window)};
}

// Waits, with a deadline, until the window's frame is at the given rectangle and the window
// has seen it happen; a system that places windows at once has them there already.
bool FrameBecomes(Gadget* window, const Rect& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
    while (WindowFrame(window) != wanted || Recorded(window) != wanted) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        RunSystemFor(10);
    }
    return true;
}

TEST(WindowTest, OuterFrameIsAtTheRectangleAskedFor) {
    Gadget* window = CreateWindow(u"Harkenwire", 320, 200, 480, 640);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WindowShown(window));
    EXPECT_EQ(WindowCaption(window), u"Harkenwire");
    EXPECT_TRUE(FrameBecomes(window, {320, 200, 480, 640})) << WindowFrame(window);
    EXPECT_EQ(Recorded(window), (Rect{320, 200, 480, 640}));
    EXPECT_EQ(WindowMaximized(window), 0);
}

TEST(WindowTest, ARectangleOutOfReachOpensOnTheNearestScreen) {
    ASSERT_EQ(ScreenCount(), 1);
    const Rect work = ScreenWorkArea();
    const int32_t right = work.x + work.width;
    const int32_t bottom = work.y + work.height;
    const struct {
        Rect asked;
        Rect made;
    } cases[] = {
        {{right + 500, bottom + 500, 300, 200}, {right - 300, bottom - 200, 300, 200}},
        {{work.x - 5000, work.y + 100, 300, 200}, {work.x, work.y + 100, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked);
        Gadget* window =
            CreateWindow(u"Harkenwire", c.asked.x, c.asked.y, c.asked.width, c.asked.height);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Recorded(window), c.made);
        EXPECT_TRUE(FrameBecomes(window, c.made)) << WindowFrame(window);
        HideWindow(window);
    }
}

TEST(WindowTest, ACloseRequestRaisesWindowCloseAndLeavesTheWindowOpen) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    DropEvents();
    AskWindowToClose(window);
    ASSERT_EQ(WaitEventOfKind(WindowClose, kSettleMs), WindowClose);
    EXPECT_EQ(EventSource(), window);
    EXPECT_EQ(EventData(), 0);
    EXPECT_TRUE(WindowShown(window));
}

}  // namespace
