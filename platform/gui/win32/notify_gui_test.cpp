// The notification box: its caption, text, icon and button, kept above other windows; owned by
// the main window on the main thread, which gets the focus back, and by no window on another
// thread, while the main window keeps running.
#include "platform/notify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/app_title.h"
#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/win32/gadget.h"

namespace {

// How long AnswerBox looks for a box, and how long the main loop waits for Notify to return.
constexpr ULONGLONG kSettleMs = 3000;

// What a box showed, as another thread saw it before pressing OK.
struct Seen {
    bool found = false;
    std::wstring caption;
    std::wstring text;
    HICON icon = nullptr;
    bool topmost = false;
    HWND owner = nullptr;
    // Read while the box is still open, so a false value shows that the box disables its owner.
    bool ownerEnabled = false;
};

// Waits for the visible box that shows text, notes what it shows and presses its OK button.
Seen AnswerBox(const wchar_t* text) {
    // Runs on a thread of its own while Notify's thread is held by the box; it checks every 20 ms
    // until the deadline.
    Seen seen;
    const ULONGLONG deadline = GetTickCount64() + kSettleMs;
    while (!seen.found && GetTickCount64() < deadline) {
        Sleep(20);
        // "#32770" is the dialog class that message boxes use; only visible ones are examined.
        for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); box;
             box = FindWindowExW(nullptr, box, L"#32770", nullptr)) {
            if (!IsWindowVisible(box)) continue;
            HWND ok = nullptr;
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t chars[256] = {};
                GetWindowTextW(child, chars, 256);
                wchar_t kind[32] = {};
                GetClassNameW(child, kind, 32);
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                // A static in icon style gives the icon, a static with text gives the message, and
                // the button is taken as OK, since the box shows MB_OK's one button.
                if (lstrcmpiW(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
                    seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                } else if (lstrcmpiW(kind, L"Static") == 0 && chars[0]) {
                    seen.text = chars;
                } else if (lstrcmpiW(kind, L"Button") == 0) {
                    ok = child;
                }
            }
            // Boxes with other text, or with no button found, are passed over and the search goes
            // on.
            if (seen.text != text || !ok) continue;
            wchar_t caption[64] = {};
            GetWindowTextW(box, caption, 64);
            seen.caption = caption;
            seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            seen.owner = GetWindow(box, GW_OWNER);
            seen.ownerEnabled = seen.owner ? IsWindowEnabled(seen.owner) != FALSE : false;
            seen.found = true;
            // Posted rather than sent, so this thread does not wait on the box's thread; the box's
            // own loop takes the click and closes.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(ok));
            break;
        }
    }
    return seen;
}

// A single window with a text area and a button, shared by the tests through statics: made on the
// first SetUp and kept.
class NotifyTest : public testing::Test {
  protected:
    void SetUp() override {
        SetAppTitle(u"Harkenwire");
        if (!window_) {
            window_ = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
            text_ = CreateTextArea(0, 0, 380, 200, window_, TextAreaReadOnly);
            button_ = CreateButton(u"Exit", 0, 200, 190, 40, window_);
        }
        // The window starts in the foreground, so the focus checks begin from it.
        SetForegroundWindow(window_->hwnd);
    }

    static Gadget* window_;
    static Gadget* text_;
    static Gadget* button_;
};

Gadget* NotifyTest::window_ = nullptr;
Gadget* NotifyTest::text_ = nullptr;
Gadget* NotifyTest::button_ = nullptr;

TEST_F(NotifyTest, OnTheMainThreadTheBoxBelongsToTheMainWindowAndGivesTheFocusBack) {
    const struct {
        int32_t serious;
        LPCWSTR icon;
    } cases[] = {{0, IDI_INFORMATION}, {1, IDI_WARNING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serious);
        // The focus starts on the button, so the test can see it come back there after the box.
        SetFocus(button_->hwnd);
        Seen seen;
        // Notify blocks the main thread until OK, so another thread must answer the box.
        std::thread answer([&seen] { seen = AnswerBox(L"10.0.0.7"); });
        Notify(u"10.0.0.7", c.serious);
        answer.join();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, L"Harkenwire");
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, c.icon));
        EXPECT_TRUE(seen.topmost);
        EXPECT_EQ(seen.owner, window_->hwnd);
        // Read while the box was open; the next check shows the window enabled again after it
        // closes.
        EXPECT_FALSE(seen.ownerEnabled) << "the main window waits for the box";
        EXPECT_TRUE(IsWindowEnabled(window_->hwnd));
        EXPECT_EQ(GetFocus(), button_->hwnd);
    }
}

TEST_F(NotifyTest, FromAnotherThreadTheBoxBelongsToNoWindowAndTheLoopRuns) {
    // The main thread counts this timer's ticks to show that its loop keeps running while the box
    // is open.
    Timer* timer = CreateTimer(100);
    std::atomic<bool> returned{false};
    // Notify runs off the main thread; returned turns true only after the box is closed.
    std::thread listener([&returned] {
        Notify(u"The port 8088 is in use", 1);
        returned = true;
    });
    Seen seen;
    std::thread answer([&seen] {
        Sleep(300);  // Meanwhile the main thread takes ticks.
        seen = AnswerBox(L"The port 8088 is in use");
    });
    int32_t ticks = 0;
    const ULONGLONG start = GetTickCount64();
    // Ends when Notify returns or the settle time runs out, taking timer ticks meanwhile.
    while (!returned && GetTickCount64() - start < kSettleMs) {
        if (WaitEventOfKind(TimerTick, 100, timer) == TimerTick) ++ticks;
    }
    answer.join();
    listener.join();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, L"Harkenwire");
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_WARNING));
    EXPECT_TRUE(seen.topmost);
    EXPECT_EQ(seen.owner, nullptr);
    // More than 5 ticks while the box was open shows that the main thread was not blocked.
    EXPECT_GT(ticks, 5) << "the main thread went on while the box was open";
    EXPECT_TRUE(IsWindowEnabled(window_->hwnd));
}

}  // namespace
