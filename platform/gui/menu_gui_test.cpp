// Popup menus, on whichever system is built: a choice raises MenuAction with the entry and its
// tag; closing without one raises nothing; only menu entries take entries.
#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"

namespace {

// How long, in milliseconds, a test waits for the popup's MenuAction.
constexpr int kSettleMs = 2000;

class MenuTest : public testing::Test {
  public:
    void SetUp() override {
        window_ = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
        root_ = CreateMenu(u"Clipboard", 0, nullptr);
        copy_ = CreateMenu(u"Copy selected text", 1, root_);
        address_ = CreateMenu(u"Server IP...", 2, root_);
        DropEvents();
    }

    Gadget* window_;
    Gadget* root_;
    Gadget* copy_;
    Gadget* address_;
};

TEST_F(MenuTest, AChoiceRaisesMenuActionWithTheEntrysTag) {
    const struct {
        int32_t index;
        // A pointer to the fixture member, read through this when the case is checked.
        Gadget* MenuTest::*entry;
        int32_t tag;
    } cases[] = {{0, &MenuTest::copy_, 1}, {1, &MenuTest::address_, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Arranged before PopupWindowMenu, which returns only when the popup closes. Index 0 is
        // copy_, the first entry made, so its tag is 1; index 1 is address_, with tag 2.
        ChooseInNextPopup(c.index);
        PopupWindowMenu(window_, root_);
        ASSERT_EQ(WaitEventOfKind(MenuAction, kSettleMs), MenuAction);
        EXPECT_EQ(EventSource(), this->*c.entry);
        EXPECT_EQ(EventData(), c.tag);
    }
}

TEST_F(MenuTest, ClosingWithoutAChoiceRaisesNothing) {
    // Index -1 picks no entry. A 300 ms wait that returns 0 then shows that no MenuAction came.
    ChooseInNextPopup(-1);
    PopupWindowMenu(window_, root_);
    EXPECT_EQ(WaitEventOfKind(MenuAction, 300), 0);
}

TEST_F(MenuTest, OnlyMenuEntriesTakeEntries) {
    // window_ is not a menu entry, so CreateMenu returns null. copy_ is one, so an entry is made
    // under it.
    EXPECT_EQ(CreateMenu(u"x", 3, window_), nullptr);
    EXPECT_NE(CreateMenu(u"x", 3, copy_), nullptr);
}

}  // namespace
