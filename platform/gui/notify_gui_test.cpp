// The notification box, on whichever system is built: its caption, text, icon and one OK button,
// kept above other windows; on the main thread it belongs to the main window, which it blocks
// and which gets the focus back; from another thread it belongs to no window, and the main
// thread's loop keeps running until OK. How a system gets there is its own (notify_host_gui_test
// on Linux).
#include "platform/notify.h"

#include <gtest/gtest.h>

#include "platform/app_title.h"
#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/box_drive.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/notifier.h"
#include "platform/gui/testing/test_window.h"

namespace {

// A box that closes may take the window system a few seconds to take away.
constexpr int kSettleMs = 5000;

class NotifyTest : public testing::Test {
  protected:
    void SetUp() override {
        SetAppTitle(u"Harkenwire");
        DropEvents();
    }

    // The main window, to which boxes on the main thread belong.
    Gadget* const window_ = SharedTestWindow().window;
    Gadget* const area_ = SharedTestWindow().area;
    Gadget* const button_ = SharedTestWindow().button;
};

TEST_F(NotifyTest, OnTheMainThreadTheBoxBelongsToTheMainWindowAndGivesTheFocusBack) {
    const struct {
        int32_t serious;
        BoxIcon icon;
        Gadget* focused;
    } cases[] = {{0, BoxIcon::Information, area_}, {1, BoxIcon::Warning, button_}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serious);
        ASSERT_TRUE(FocusGadget(c.focused));
        AnswerBoxWhenShown(u"10.0.0.7");
        Notify(u"10.0.0.7", c.serious);
        const SeenBox seen = AnsweredBox();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, u"Harkenwire");
        EXPECT_EQ(seen.text, u"10.0.0.7");
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_TRUE(seen.onTop);
        EXPECT_EQ(seen.owner, window_);
        EXPECT_TRUE(seen.mainWindowBlocked) << "the main window waits for the box";
        EXPECT_FALSE(WindowBlocked(window_));
        EXPECT_TRUE(RunSystemUntil([&] { return GadgetFocused(c.focused); }, kSettleMs));
    }
}

TEST_F(NotifyTest, FromAnotherThreadTheBoxBelongsToNoWindowAndTheLoopRunsUntilOk) {
    Timer* timer = CreateTimer(100);
    Notifier listener(u"The port 8088 is in use", 1);
    const SeenBox seen = SeeBox(u"The port 8088 is in use");
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, u"Harkenwire");
    EXPECT_EQ(seen.text, u"The port 8088 is in use") << "no words added";
    EXPECT_EQ(seen.icon, BoxIcon::Warning);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.ok);
    EXPECT_TRUE(seen.onTop);
    EXPECT_FALSE(seen.owned) << "owned by no window";
    EXPECT_FALSE(seen.mainWindowBlocked);

    // The main thread's own loop goes on taking events while the box is open.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs, timer), TimerTick);
    }
    EXPECT_FALSE(listener.Returned());

    PressBoxOk(u"The port 8088 is in use");
    EXPECT_TRUE(RunSystemUntil([&] { return listener.Returned(); }, kSettleMs));
    EXPECT_FALSE(WindowBlocked(window_));
}

}  // namespace
