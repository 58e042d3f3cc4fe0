// The main window under Wine: its menu bar and client area, a frame partly off the work area,
// the recorded rectangle through maximizing, minimizing and moving, a new dpi, and the layout
// of its gadgets on resize.
#include <gtest/gtest.h>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/rect.h"
#include "platform/gui/testing/window_drive.h"
#include "platform/gui/win32/gadget.h"

namespace {

constexpr int kSettleMs = 2000;

Rect Recorded(Gadget* window) {
    return {WindowX(window), WindowY(window), WindowWidth(window), WindowHeight(window)};
}

TEST(WindowTest, TheClientAreaIsBelowAMenuBarOfOneEmptyItem) {
    Gadget* window = CreateWindow(u"Harkenwire", 320, 200, 480, 640);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(WindowFrame(window), (Rect{320, 200, 480, 640}));

    // One menu-bar item with empty text, and the client area below the bar.
    HMENU bar = GetMenu(window->hwnd);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    wchar_t item[8] = {L'x'};
    EXPECT_EQ(GetMenuStringW(bar, 0, item, 8, MF_BYPOSITION), 0);
    RECT outer{0, 0, ClientWidth(window), ClientHeight(window)};
    AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, TRUE, 0, GetDpiForWindow(window->hwnd));
    EXPECT_EQ(outer.right - outer.left, 480);
    EXPECT_EQ(outer.bottom - outer.top, 640);
}

// A frame with enough of it on the work area to be reached stays where it was asked for.
TEST(WindowTest, AFramePartlyOffTheWorkAreaStaysWhereItWasAskedFor) {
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

    ShowWindow(window->hwnd, SW_RESTORE);
    EXPECT_EQ(WindowMaximized(window), 1);
    ShowWindow(window->hwnd, SW_RESTORE);
    EXPECT_EQ(WindowMaximized(window), 0);
    EXPECT_EQ(Recorded(window), (Rect{140, 70, 400, 300}));
}

TEST(WindowTest, ANewDpiTakesTheSuggestedFrameAndTheFontForIt) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    Gadget* button = CreateButton(u"Exit", 0, 0, 100, 40, window);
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
    for (int32_t startWidth : {480, 481}) {
        SCOPED_TRACE(startWidth);
        const Program p = PlaceAsTheProgramDoes(startWidth, 640);
        const int32_t w0 = ClientWidth(p.window);
        const struct {
            int32_t width, height;
        } sizes[] = {{700, 500}, {333, 901}, {startWidth, 640}, {150, 120}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
            DropEvents();
            ResizeWindow(p.window, size.width, size.height);
            EXPECT_EQ(WaitEventOfKind(WindowSize, kSettleMs, p.window), WindowSize);
            const int32_t w = ClientWidth(p.window);
            const int32_t h = ClientHeight(p.window);
            const int32_t split = w * (w0 / 2) / w0;
            EXPECT_EQ(Placed(p.text), (Rect{0, 0, w, std::max(h - 40, 0)}));
            EXPECT_EQ(Placed(p.clear), (Rect{0, h - 40, split, 40}));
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
