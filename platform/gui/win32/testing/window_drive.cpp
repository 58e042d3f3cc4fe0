/*
 * Reads a window's frame, caption and visibility and the screen's geometry, and closes or hides
 * the window as the user would, for tests. Rectangles turn from edges into x, y, width and height.
 */
#include "platform/gui/testing/window_drive.h"

#include <string>

#include "platform/gui/win32/gadget.h"

Rect WindowFrame(Gadget* window) {
    RECT frame{};
    GetWindowRect(window->hwnd, &frame);
    // For example, edges 100 and 500 give a width of 400.
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

int32_t ScreenCount() { return GetSystemMetrics(SM_CMONITORS); }

Rect ScreenWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The primary monitor holds (0,0); its work area leaves out the taskbar.
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
            info.rcWork.bottom - info.rcWork.top};
}

// A destroyed window reads as not shown.
bool WindowShown(Gadget* window) { return IsWindow(window->hwnd) && IsWindowVisible(window->hwnd); }

Text WindowCaption(Gadget* window) {
    // One more for the terminating null; the resize keeps only the characters actually copied.
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(window->hwnd)) + 1, L'\0');
    caption.resize(static_cast<size_t>(
        GetWindowTextW(window->hwnd, caption.data(), static_cast<int>(caption.size()))));
    return TextFromWide(caption.c_str());
}

// Posted like the caption's close button, so the window handles it later in its loop as a user
// request.
void AskWindowToClose(Gadget* window) { PostMessageW(window->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void HideWindow(Gadget* window) { ShowWindow(window->hwnd, SW_HIDE); }
