// For tests only: a window's scroll bars as a client reads them.
#pragma once

#include "platform/gui/win32/windows_api.h"

// The window's scroll bar of kind (SB_VERT or SB_HORZ); the message view's vertical one counts
// rows, and its value is the top row.
inline SCROLLINFO ScrollBarInfo(HWND hwnd, int kind) {
    SCROLLINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.fMask = SIF_ALL;
    GetScrollInfo(hwnd, kind, &bar);
    return bar;
}
