// How assistive technology meets the main window's menu bar, whose one item has no text and
// opens nothing: the window answers for its menu bar with an object of its own (Active
// Accessibility's IAccessible, which UI Automation's clients also read a menu bar through), in
// which the item is named kEmptyMenuItemName (gadgets.h), since a reader says nothing at all for
// an item without a name, and the system's own object names an item by its text. The bar and its
// item keep what the system tells of them: roles, places, the highlight of the keyboard's menu
// mode. Main thread only.
#pragma once

#include <optional>

#include "platform/gui/win32/windows_api.h"

// WM_GETOBJECT for window: the menu bar's object, as the message's answer, for OBJID_MENU while
// the window has a menu bar; nothing for other objects, which the caller leaves to the system.
std::optional<LRESULT> AnswerMenuBarObject(HWND window, WPARAM wParam, LPARAM lParam);
