// The keys that move the focus between the gadgets of a window and press buttons, as the
// system's dialog manager does in a dialog box. Main thread only.
#pragma once

#include "platform/gui/win32/windows_api.h"

// Tab and Shift+Tab move the focus to the next and previous gadget of the window, unless the
// focused gadget takes Tab itself; with Ctrl they move it from any gadget, a text area included.
// Enter presses a focused button once, as Space does by the button's own handling. Returns
// whether message, just taken from the queue, was used here and must not be handled further.
bool DialogKey(const MSG& message);
