/*
 * Looks at a keyboard message before it is dispatched: Tab moves the focus within the root window,
 * and Enter raises GadgetAction from a focused button.
 */
#include "platform/gui/win32/dialog_keys.h"

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"

namespace {

bool Pressed(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

bool DialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || !message.hwnd) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    // Only a message for a child of a window this layer made qualifies; the window's own keys and
    // other windows' are left alone.
    if (root == message.hwnd || !GadgetOf(root)) return false;
    if (message.wParam == VK_TAB) {
        const LRESULT wants = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                           reinterpret_cast<LPARAM>(&message));
        // Ctrl overrides a gadget's claim on Tab, so Ctrl+Tab leaves the text area.
        if ((wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) && !Pressed(VK_CONTROL)) return false;
        HWND next = GetNextDlgTabItem(root, message.hwnd, Pressed(VK_SHIFT));
        if (next) SetFocus(next);
        return true;
    }
    if (message.wParam == VK_RETURN) {
        Gadget* button = GadgetOf(message.hwnd);
        // Enter on any other gadget goes on to that gadget.
        if (!button || button->kind != GadgetKind::Button) return false;
        // Held down, the key repeats; the button is pressed once.
        const bool repeat = (message.lParam & (1 << 30)) != 0;
        if (!repeat) RaiseEvent(GadgetAction, button, 0);
        return true;
    }
    return false;
}
