// The text area over Win32, as other programs and the user meet it: its text through WM_GETTEXT
// as an edit control gives it, keys and messages that would change it, its scroll bars.
#include "platform/gui/text_area.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/test_window.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/testing/scroll_bars.h"

namespace {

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
        ReplaceText(text_, 0, -1, u"", 1);
        SetForegroundWindow(window_->hwnd);
        DropEvents();
    }

    Gadget* const window_ = SharedTestWindow().window;
    Gadget* const text_ = SharedTestWindow().area;
};

TEST_F(TextAreaTest, WmGetTextGivesTheTextWithWindowsLineBreaksAsAnEditControlDoes) {
    AddText(text_, u"[From 10.0.0.7]\tabc\n");
    AddText(text_, u"[From 192.168.1.20]\t\xE9t\xE9\n");
    AddText(text_, std::string_view("[From 10.0.0.8]\t\xFF\x80\n"));  // as received, in bytes
    const std::wstring expected =
        L"[From 10.0.0.7]\tabc\r\n[From 192.168.1.20]\t\xE9t\xE9\r\n[From 10.0.0.8]\t\xFF\x80\r\n";
    EXPECT_EQ(SendMessageW(text_->hwnd, WM_GETTEXTLENGTH, 0, 0),
              static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(WindowText(text_->hwnd, 200), expected);
    // A short buffer takes what fits before its terminating null, never half a line break.
    EXPECT_EQ(WindowText(text_->hwnd, 5), L"[Fro");
    EXPECT_EQ(WindowText(text_->hwnd, 21), L"[From 10.0.0.7]\tabc");
    EXPECT_EQ(WindowText(text_->hwnd, 22), L"[From 10.0.0.7]\tabc\r\n");
    EXPECT_EQ(WindowText(text_->hwnd, 23), L"[From 10.0.0.7]\tabc\r\n[");
    EXPECT_EQ(WindowText(text_->hwnd, 0), L"");

    ReplaceText(text_, 0, -1, u"", 1);
    EXPECT_EQ(SendMessageW(text_->hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(TextAreaTest, KeysOutsideTheTableAndTypedCharactersChangeNothing) {
    AddText(text_, u"abc\ndef");
    SetFocus(text_->hwnd);
    const WPARAM keys[] = {VK_BACK, VK_DELETE, VK_RETURN, 'X', VK_INSERT};
    for (WPARAM key : keys) {
        PostMessageW(text_->hwnd, WM_KEYDOWN, key, 0);
        PostMessageW(text_->hwnd, WM_CHAR, key, 0);
    }
    PostMessageW(text_->hwnd, WM_CHAR, 0x16, 0);  // Ctrl+V as typed
    PostMessageW(text_->hwnd, WM_PASTE, 0, 0);
    PostMessageW(text_->hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"gone"));
    WaitEventWithin(100);
    EXPECT_EQ(TextAreaText(text_), u"abc\ndef");
}

TEST_F(TextAreaTest, TheScrollBarCountsRowsAndMovesAsTheUserAsks) {
    // Each line three rows or more at this width.
    for (int i = 0; i < 200; ++i) {
        AddText(text_,
                u"[From 10.0.0.7]\tone two three four five six seven eight nine ten eleven "
                u"twelve thirteen fourteen fifteen sixteen seventeen eighteen\n");
    }
    const int64_t pageRows = PageRows(text_->view->Model());
    SCROLLINFO bar = ScrollBarInfo(text_->hwnd, SB_VERT);
    EXPECT_EQ(static_cast<int64_t>(bar.nPage), pageRows);
    EXPECT_GE(bar.nMax + 1, 3 * 200) << "the range counts rows, not lines";
    EXPECT_EQ(bar.nPos + static_cast<int>(bar.nPage), bar.nMax + 1) << "at the end";

    SendMessageW(text_->hwnd, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(ScrollBarInfo(text_->hwnd, SB_VERT).nPos, 0);
    // A click in the groove moves one screen of rows, the wheel three rows a notch.
    SendMessageW(text_->hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(ScrollBarInfo(text_->hwnd, SB_VERT).nPos, pageRows);
    SendMessageW(text_->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(ScrollBarInfo(text_->hwnd, SB_VERT).nPos, pageRows + 3);
    // A line appended while the user reads keeps the place.
    SendMessageW(text_->hwnd, WM_VSCROLL, SB_LINEUP, 0);
    AddText(text_, u"more\n");
    WaitEventWithin(50);
    EXPECT_EQ(ScrollBarInfo(text_->hwnd, SB_VERT).nPos, pageRows + 2);
}

TEST_F(TextAreaTest, WithoutWordWrapALongLineScrollsSideways) {
    Gadget* unwrapped = CreateTextArea(0, 0, 300, 100, window_, TextAreaReadOnly);
    AddText(unwrapped, u"[From 10.0.0.7]\t" + Text(400, u'x'));
    view::ViewModel& model = unwrapped->view->Model();
    // The bar shows once a row is wider than the view.
    EXPECT_NE(GetWindowLongW(unwrapped->hwnd, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_GT(ScrollBarInfo(unwrapped->hwnd, SB_HORZ).nMax + 1, 300);
    SendMessageW(unwrapped->hwnd, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_GT(model.scrollX, 0);
    EXPECT_GT(ScrollBarInfo(unwrapped->hwnd, SB_HORZ).nPos, 0);
}

}  // namespace
