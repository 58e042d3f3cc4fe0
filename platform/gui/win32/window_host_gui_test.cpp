// The main window under Wine: its menu bar (as assistive technology reads it too) and client
// area, a frame partly off the work area, the recorded rectangle through maximizing, minimizing
// and moving, a new dpi, and the layout of its gadgets on resize.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/rect.h"
#include "platform/gui/testing/window_drive.h"
#include "platform/gui/win32/gadget.h"

#include <oleacc.h>

namespace {

// How long a test waits for the WindowSize event that a resize should raise.
constexpr int kSettleMs = 2000;

// The rectangle WindowX and friends give, as x, y, width and height, for comparing with the frame
// the system reports.
Rect Recorded(Gadget* window) {
    return {WindowX(window), WindowY(window), WindowWidth(window), WindowHeight(window)};
}

// The size asked for is the outer frame, so the client area, widened by the frame and one menu-bar
// row at the window's dpi, should measure back to 480 by 640; a bar that wrapped to a second row
// or was missing would make the height differ.
TEST(WindowTest, TheClientAreaIsBelowAMenuBarOfOneEmptyItem) {
    Gadget* window = CreateWindow(u"Harkenwire", 320, 200, 480, 640);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(WindowFrame(window), (Rect{320, 200, 480, 640}));

    // One menu-bar item with empty text, and the client area below the bar.
    HMENU bar = GetMenu(window->hwnd);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    wchar_t item[8] = {L'x'};
    // GetMenuStringW returns how many characters it copied, so zero means the item's text is
    // empty.
    EXPECT_EQ(GetMenuStringW(bar, 0, item, 8, MF_BYPOSITION), 0);
    RECT outer{0, 0, ClientWidth(window), ClientHeight(window)};
    AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0, GetDpiForWindow(window->hwnd));
    EXPECT_EQ(outer.right - outer.left, 480);
    EXPECT_EQ(outer.bottom - outer.top, 640);
}

// What a client reads of a window's menu bar through Active Accessibility.
struct MenuBarRead {
    // Each field starts at a value no successful read gives, so a read that stops early shows
    // which step was never reached; hitAtItem starts at -1 because zero is CHILDID_SELF.
    HRESULT found = E_FAIL;
    LONG barRole = 0;
    HRESULT barName = E_FAIL;
    long children = 0;
    LONG firstChild = 0;
    LONG itemRole = 0;
    std::wstring itemName;
    RECT itemPlace{};
    LONG hitAtItem = -1;
    bool hasParent = false;
    HRESULT focus = E_FAIL;
};

// Reads the bar through IAccessible step by step, as a client would, recording each answer in
// turn.
MenuBarRead ReadMenuBar(HWND hwnd) {
    MenuBarRead read;
    IAccessible* bar = nullptr;
    read.found = AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_MENU),
                                            __uuidof(IAccessible), reinterpret_cast<void**>(&bar));
    // Without the bar, every other field keeps its starting value.
    if (!bar) return read;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT value{};
    if (bar->get_accRole(self, &value) == S_OK) read.barRole = value.lVal;
    BSTR name = nullptr;
    read.barName = bar->get_accName(self, &name);
    SysFreeString(name);
    bar->get_accChildCount(&read.children);
    // The first child comes back as a child id in the VARIANT, and the item's role, name and place
    // are then asked for by that id.
    if (bar->accNavigate(NAVDIR_FIRSTCHILD, self, &value) == S_OK) read.firstChild = value.lVal;
    VARIANT item{};
    item.vt = VT_I4;
    item.lVal = read.firstChild;
    if (bar->get_accRole(item, &value) == S_OK) read.itemRole = value.lVal;
    if (bar->get_accName(item, &name) == S_OK && name) read.itemName = name;
    SysFreeString(name);
    long x = 0, y = 0, width = 0, height = 0;
    // The location is in screen pixels, so hit-testing the item's centre should name the same
    // child.
    if (bar->accLocation(&x, &y, &width, &height, item) == S_OK) {
        read.itemPlace = {x, y, x + width, y + height};
        if (bar->accHitTest(x + width / 2, y + height / 2, &value) == S_OK) {
            read.hitAtItem = value.lVal;
        }
    }
    IDispatch* parent = nullptr;
    read.hasParent = bar->get_accParent(&parent) == S_OK && parent;
    if (parent) parent->Release();
    read.focus = bar->get_accFocus(&value);
    bar->Release();
    return read;
}

// The client thread is a multithreaded apartment, so its calls are carried to the window's thread,
// which must keep taking messages to serve them; the loop does that until the client is done or
// ten seconds pass, and only then joins.
TEST(WindowTest, AssistiveTechnologyHearsTheMenuBarsItemSayItDoesNothing) {
    Gadget* window = CreateWindow(u"Harkenwire", 320, 200, 480, 640);
    ASSERT_NE(window, nullptr);
    // As a client reads it: from a thread of its own, the window's thread serving the calls.
    MenuBarRead read;
    std::atomic<bool> done{false};
    std::thread client([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        read = ReadMenuBar(window->hwnd);
        CoUninitialize();
        done = true;
    });
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (!done && GetTickCount64() < deadline) WaitEventWithin(20);
    client.join();

    ASSERT_EQ(read.found, S_OK);
    EXPECT_EQ(read.barRole, ROLE_SYSTEM_MENUBAR);
    EXPECT_EQ(read.barName, S_FALSE) << "the bar itself has no name";
    EXPECT_EQ(read.children, 1);
    EXPECT_EQ(read.firstChild, 1);
    EXPECT_EQ(read.itemRole, ROLE_SYSTEM_MENUITEM);
    EXPECT_EQ(read.itemName, L"Empty menu, does nothing");
    RECT itemPlace{};
    ASSERT_TRUE(GetMenuItemRect(window->hwnd, GetMenu(window->hwnd), 0, &itemPlace));
    EXPECT_TRUE(EqualRect(&read.itemPlace, &itemPlace));
    EXPECT_EQ(read.hitAtItem, 1);
    EXPECT_TRUE(read.hasParent);
    EXPECT_EQ(read.focus, S_FALSE) << "outside the keyboard's menu mode";
    // The item's own text stays empty.
    wchar_t text[8] = {L'x'};
    EXPECT_EQ(GetMenuStringW(GetMenu(window->hwnd), 0, text, 8, MF_BYPOSITION), 0);
}

// A frame with enough of it on the work area to be reached stays where it was asked for.
TEST(WindowTest, AFramePartlyOffTheWorkAreaStaysWhereItWasAskedFor) {
    // The frame starts 100 pixels left of the work area's right edge and 30 above its bottom, so
    // most of it lies off the work area, yet it is expected exactly as asked.
    const Rect work = ScreenWorkArea();
    const Rect asked{work.x + work.width - 100, work.y + work.height - 30, 300, 200};
    Gadget* window = CreateWindow(u"Harkenwire", asked.x, asked.y, asked.width, asked.height);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowFrame(window), asked);
    EXPECT_EQ(Recorded(window), asked);
    ShowWindow(window->hwnd, SW_HIDE);
}

TEST(WindowTest, RecordsTheFrameThroughMaximizingMinimizingAndMoving) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    const int32_t clientWidth = ClientWidth(window);

    // SWP_NOSIZE only moves the window; RecordMove shifts the recorded rectangle by the move, so
    // the size stays 400 by 300.
    SetWindowPos(window->hwnd, nullptr, 140, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Recorded(window), (Rect{140, 70, 400, 300}));

    MaximizeWindow(window);
    EXPECT_EQ(WindowMaximized(window), 1);
    EXPECT_GT(ClientWidth(window), clientWidth);
    // A maximized window records the maximized frame, as the system reports it.
    EXPECT_EQ(Recorded(window), WindowFrame(window));
    const Rect maximized = Recorded(window);

    // Minimizing records nothing, and a minimized window is not maximized.
    ShowWindow(window->hwnd, SW_MINIMIZE);
    EXPECT_EQ(WindowMaximized(window), 0);
    EXPECT_EQ(Recorded(window), maximized);

    // The first restore brings a minimized window back to maximized; only the second returns it to
    // the normal frame, which is the one recorded before maximizing.
    ShowWindow(window->hwnd, SW_RESTORE);
    EXPECT_EQ(WindowMaximized(window), 1);
    ShowWindow(window->hwnd, SW_RESTORE);
    EXPECT_EQ(WindowMaximized(window), 0);
    EXPECT_EQ(Recorded(window), (Rect{140, 70, 400, 300}));
}

TEST(WindowTest, ANewDpiTakesTheSuggestedFrameAndTheFontForIt) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    Gadget* button = CreateButton(u"Exit", 0, 0, 100, 40, window);
    // The suggested frame is 600 by 450 (800 less 200, 550 less 100), and Rect counts width and
    // height, not right and bottom.
    RECT suggested{200, 100, 800, 550};
    SendMessageW(window->hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(WindowFrame(window), (Rect{200, 100, 600, 450}));
    EXPECT_EQ(Recorded(window), (Rect{200, 100, 600, 450}));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button->hwnd, WM_GETFONT, 0, 0)),
              MessageFont(GetDpiForWindow(window->hwnd)));
}

// The program's own layout: a text area over a button row of two halves.
struct Program {
    Gadget* window;
    Gadget* text;
    Gadget* clear;
    Gadget* exit;
};

// A 40-pixel button row across the bottom, split into two halves of w / 2, with the text area
// taking the rest of the client area.
Program PlaceAsTheProgramDoes(int32_t width, int32_t height) {
    Program p{CreateWindow(u"Harkenwire", 60, 40, width, height), nullptr, nullptr, nullptr};
    const int32_t w = ClientWidth(p.window);
    const int32_t h = ClientHeight(p.window);
    p.text = CreateTextArea(0, 0, w, h - 40, p.window, TextAreaWordWrap | TextAreaReadOnly);
    SetLayoutFrom(p.text, 0, 0, w, h - 40, EdgeAligned, EdgeAligned, EdgeAligned, EdgeAligned);
    p.clear = CreateButton(u"Clear messages", 0, h - 40, w / 2, 40, p.window);
    SetLayoutFrom(p.clear, 0, h - 40, w / 2, 40, EdgeAligned, EdgeRelative, EdgeFree, EdgeAligned);
    p.exit = CreateButton(u"Exit", w / 2, h - 40, w / 2, 40, p.window);
    SetLayoutFrom(p.exit, w / 2, h - 40, w / 2, 40, EdgeRelative, EdgeAligned, EdgeFree,
                  EdgeAligned);
    return p;
}

TEST(WindowTest, GadgetsFollowEveryNewSizeByTheirEdgeModes) {
    // An odd start width leaves the two halves one pixel short of the client width, which the exit
    // button's right edge keeps through every resize.
    for (int32_t startWidth : {480, 481}) {
        SCOPED_TRACE(startWidth);
        const Program p = PlaceAsTheProgramDoes(startWidth, 640);
        const int32_t w0 = ClientWidth(p.window);
        const struct {
            int32_t width, height;
        } sizes[] = {{700, 500}, {333, 901}, {startWidth, 640}, {150, 120}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
            // Earlier events are dropped so that the WindowSize awaited is this resize's own.
            DropEvents();
            ResizeWindow(p.window, size.width, size.height);
            EXPECT_EQ(WaitEventOfKind(WindowSize, kSettleMs, p.window), WindowSize);
            const int32_t w = ClientWidth(p.window);
            const int32_t h = ClientHeight(p.window);
            // The split scales the first half's starting width by the new client width; were w0
            // 465 and w 700, it would be 700 * 232 / 465 = 349.
            const int32_t split = w * (w0 / 2) / w0;
            // The text area's height stops at zero when the client area is shorter than the
            // 40-pixel row.
            EXPECT_EQ(Placed(p.text), (Rect{0, 0, w, std::max(h - 40, 0)}));
            EXPECT_EQ(Placed(p.clear), (Rect{0, h - 40, split, 40}));
            // The exit button starts at w0 / 2 with width w0 / 2, so its right edge sits w0 % 2
            // pixels short of the client's right edge, and stays so.
            EXPECT_EQ(Placed(p.exit), (Rect{split, h - 40, w - w0 % 2 - split, 40}));
        }
        // Minimizing and restoring leave every gadget where it was.
        const Rect before = Placed(p.exit);
        ShowWindow(p.window->hwnd, SW_MINIMIZE);
        ShowWindow(p.window->hwnd, SW_RESTORE);
        EXPECT_EQ(Placed(p.exit), before);
    }
}

}  // namespace
