// The text area as other programs and the user meet it: its text through WM_GETTEXT as an edit
// control gives it, the clipboard with Windows' line breaks, the key table, the popup request.
#include "platform/gui/text_area.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/win32/gadget.h"

namespace {

// How long a test waits for the event a right click should raise.
constexpr int kSettleMs = 2000;

// The buffer is prefilled with '#', so the check below proves the control wrote a null right after
// the characters it copied; with a size of 0 nothing is copied and nothing is checked.
std::wstring WindowText(HWND hwnd, WPARAM size) {
    std::wstring text(size, L'#');
    const LRESULT copied =
        SendMessageW(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text.data()));
    EXPECT_EQ(copied < static_cast<LRESULT>(size) ? text[static_cast<size_t>(copied)] : L'\0',
              L'\0');
    text.resize(static_cast<size_t>(copied));
    return text;
}

class TextAreaTest : public testing::Test {
  protected:
    void SetUp() override {
        // The window and the area are created once and shared by every test of the fixture.
        if (!window_) {
            window_ = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
            text_ = CreateTextArea(0, 0, 380, 200, window_, TextAreaWordWrap | TextAreaReadOnly);
        }
        // Each test starts from the empty area with no events left over from the last one.
        ReplaceText(text_, 0, -1, u"", 1);
        SetForegroundWindow(window_->hwnd);
        DropEvents();
    }

    static Gadget* window_;
    static Gadget* text_;
};

Gadget* TextAreaTest::window_ = nullptr;
Gadget* TextAreaTest::text_ = nullptr;

TEST_F(TextAreaTest, WmGetTextGivesTheTextWithWindowsLineBreaksAsAnEditControlDoes) {
    AddText(text_, u"[From 10.0.0.7]\tabc\n");
    AddText(text_, u"[From 192.168.1.20]\t\xE9t\xE9\n");
    // Each \n becomes \r\n, so the first line, 19 characters, takes 21.
    const std::wstring expected = L"[From 10.0.0.7]\tabc\r\n[From 192.168.1.20]\t\xE9t\xE9\r\n";
    EXPECT_EQ(SendMessageW(text_->hwnd, WM_GETTEXTLENGTH, 0, 0),
              static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(WindowText(text_->hwnd, 200), expected);
    // A short buffer takes what fits before its terminating null, never half a line break.
    EXPECT_EQ(WindowText(text_->hwnd, 5), L"[Fro");
    // A 21-place buffer holds 20 characters, which would end inside the first \r\n, so only the 19
    // before it come.
    EXPECT_EQ(WindowText(text_->hwnd, 21), L"[From 10.0.0.7]\tabc");
    // 22 places hold all 21 characters of the first line with its break.
    EXPECT_EQ(WindowText(text_->hwnd, 22), L"[From 10.0.0.7]\tabc\r\n");
    EXPECT_EQ(WindowText(text_->hwnd, 23), L"[From 10.0.0.7]\tabc\r\n[");
    EXPECT_EQ(WindowText(text_->hwnd, 0), L"");

    ReplaceText(text_, 0, -1, u"", 1);
    EXPECT_EQ(SendMessageW(text_->hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(TextAreaTest, CopyPutsTheSelectionOnTheClipboardWithWindowsLineBreaks) {
    AddText(text_, u"one\ntwo\nthree");
    SetClipboardText(u"before");
    CopyTextSelection(text_);
    EXPECT_EQ(ClipboardText(), u"before") << "nothing selected, nothing copied";
    // Positions 2 to 8 of "one\ntwo\nthree" are "e\ntwo\nt", copied with \r\n for each \n.
    SelectText(text_, 2, 7);
    CopyTextSelection(text_);
    EXPECT_EQ(ClipboardText(), u"e\r\ntwo\r\nt");
    EXPECT_EQ(GetFocus(), text_->hwnd);
}

TEST_F(TextAreaTest, KeysOutsideTheTableAndTypedCharactersChangeNothing) {
    AddText(text_, u"abc\ndef");
    SetFocus(text_->hwnd);
    // Each key comes both as a key press and as a typed character.
    const WPARAM keys[] = {VK_BACK, VK_DELETE, VK_RETURN, 'X', VK_INSERT};
    for (WPARAM key : keys) {
        PostMessageW(text_->hwnd, WM_KEYDOWN, key, 0);
        PostMessageW(text_->hwnd, WM_CHAR, key, 0);
    }
    PostMessageW(text_->hwnd, WM_CHAR, 0x16, 0);  // Ctrl+V as typed
    PostMessageW(text_->hwnd, WM_PASTE, 0, 0);
    PostMessageW(text_->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"gone"));
    // The posted messages are handled while this waits, so the text is checked after all of them.
    WaitEventWithin(100);
    EXPECT_EQ(TextAreaText(text_), u"abc\ndef");
}

TEST_F(TextAreaTest, ARightClickPlacesTheCaretUnlessTextIsSelectedAndRaisesGadgetMenu) {
    AddText(text_, u"abcdef");
    SelectText(text_, 1, 2);
    // The point lies past the end of "abcdef", yet the selection must stay.
    RightClickTextArea(text_, 200, 5);
    ASSERT_EQ(WaitEventOfKind(GadgetMenu, kSettleMs), GadgetMenu);
    EXPECT_EQ(EventSource(), text_);
    EXPECT_EQ(SelectedText(text_), u"bc");
}

}  // namespace
