// Push buttons and the keyboard between gadgets: a click or a key raises GadgetAction, Tab and
// Shift+Tab go from gadget to gadget, and Ctrl+Tab leaves the text area, which swallows Tab.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/text_area.h"
#include "platform/gui/win32/gadget.h"

namespace {

constexpr int kSettleMs = 2000;

// Types keys through the system's input, as a keyboard does: each key of chord is pressed in
// order and released in reverse.
void Type(const std::vector<WORD>& chord) {
    std::vector<INPUT> inputs;
    for (WORD key : chord) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    for (auto key = chord.rbegin(); key != chord.rend(); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The gadget with the focus once the keys typed have been handled, or after a deadline.
HWND FocusAfterKeys(HWND expected) {
    for (int waited = 0; GetFocus() != expected && waited < kSettleMs; waited += 10) {
        WaitEventWithin(10);
    }
    return GetFocus();
}

class ButtonTest : public testing::Test {
  protected:
    void SetUp() override {
        window_ = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
        text_ = CreateTextArea(0, 0, 380, 200, window_, TextAreaWordWrap | TextAreaReadOnly);
        clear_ = CreateButton(u"Clear messages", 0, 200, 190, 40, window_);
        exit_ = CreateButton(u"Exit", 190, 200, 190, 40, window_);
        // The keys go to the foreground window, which X makes it a moment later.
        SetForegroundWindow(window_->hwnd);
        for (int waited = 0; GetForegroundWindow() != window_->hwnd && waited < kSettleMs;
             waited += 10) {
            WaitEventWithin(10);
        }
        DropEvents();
    }

    Gadget* window_;
    Gadget* text_;
    Gadget* clear_;
    Gadget* exit_;
};

TEST_F(ButtonTest, AClickRaisesGadgetActionFromTheButton) {
    ClickButton(exit_);
    ASSERT_EQ(WaitEventOfKind(GadgetAction, kSettleMs), GadgetAction);
    EXPECT_EQ(EventSource(), exit_);
    // Two presses before the loop takes the first are one event.
    ClickButton(clear_);
    ClickButton(clear_);
    EXPECT_EQ(WaitingEvents(), 1u);
    EXPECT_EQ(WaitEvent(), GadgetAction);
    EXPECT_EQ(EventSource(), clear_);
}

TEST_F(ButtonTest, SpaceAndEnterPressTheFocusedButton) {
    for (WORD key : {VK_SPACE, VK_RETURN}) {
        SCOPED_TRACE(key);
        SetFocus(exit_->hwnd);
        DropEvents();
        Type({key});
        ASSERT_EQ(WaitEventOfKind(GadgetAction, kSettleMs), GadgetAction);
        EXPECT_EQ(EventSource(), exit_);
    }
}

TEST_F(ButtonTest, TabMovesTheFocusAndTheTextAreaLetsGoOnlyWithCtrl) {
    SetFocus(text_->hwnd);
    Type({VK_TAB});
    // A key that would move the focus goes after the swallowed one.
    Type({VK_CONTROL, VK_TAB});
    EXPECT_EQ(FocusAfterKeys(clear_->hwnd), clear_->hwnd);
    DropEvents();
    EXPECT_EQ(TextAreaText(text_), u"") << "Tab typed nothing";
    Type({VK_TAB});
    EXPECT_EQ(FocusAfterKeys(exit_->hwnd), exit_->hwnd);
    Type({VK_SHIFT, VK_TAB});
    EXPECT_EQ(FocusAfterKeys(clear_->hwnd), clear_->hwnd);
    Type({VK_SHIFT, VK_TAB});
    EXPECT_EQ(FocusAfterKeys(text_->hwnd), text_->hwnd);
    Type({VK_CONTROL, VK_SHIFT, VK_TAB});
    EXPECT_EQ(FocusAfterKeys(exit_->hwnd), exit_->hwnd);
}

TEST_F(ButtonTest, TheWindowGivesTheFocusBackToTheGadgetThatHadIt) {
    SetFocus(exit_->hwnd);
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    SetActiveWindow(window_->hwnd);
    EXPECT_EQ(GetFocus(), exit_->hwnd);
    DestroyWindow(other);
}

}  // namespace
