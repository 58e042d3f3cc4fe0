// The notification box, over the system's message box.
#include "platform/notify.h"

#include "platform/app_title.h"
#include "platform/gui/win32/gadget.h"

namespace {

// Raises the box above all other windows when it first shows. MB_TOPMOST asks the same of
// Windows; Wine ignores it.
LRESULT CALLBACK KeepBoxOnTop(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (!(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
            SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Shows the box on the calling thread and returns once it is closed.
void ShowBox(HWND owner, const Text& text, UINT style) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, KeepBoxOnTop, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, Wide(text), Wide(AppTitle()), style);
    if (hook) UnhookWindowsHookEx(hook);
}

}  // namespace

void Notify(const Text& text, int32_t serious) {
    const UINT style =
        MB_OK | MB_TOPMOST | MB_SETFOREGROUND | (serious ? MB_ICONWARNING : MB_ICONINFORMATION);
    if (!OnMainThread()) {
        // Any other thread shows a box of its own that belongs to no window: the main window and
        // its event loop keep running, and only the caller waits for OK.
        ShowBox(nullptr, text, style | MB_TASKMODAL);
        return;
    }
    FlushAllTextAreas();
    // On the main thread the box belongs to the main window, which it disables meanwhile; the
    // focus goes back where it was.
    HWND focus = GetFocus();
    const Gadget* window = MainWindowGadget();
    ShowBox(window ? window->hwnd : nullptr, text, style | MB_APPLMODAL);
    if (focus && IsWindow(focus)) {
        SetForegroundWindow(GetAncestor(focus, GA_ROOT));
        SetFocus(focus);
    }
}
