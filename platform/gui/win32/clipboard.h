// The system clipboard. Main thread only.
#pragma once

#include <string_view>

#include "platform/gui/win32/windows_api.h"

// Puts text on the clipboard as Unicode text, each line feed written as carriage return and line
// feed, the Windows convention, on behalf of owner. Returns whether the clipboard took it; it
// fails only while another program keeps the clipboard open for longer than about half a second.
bool PutOnClipboard(HWND owner, std::u16string_view text);
