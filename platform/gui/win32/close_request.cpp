#include "platform/gui/close_request.h"

#include <atomic>

#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/windows_api.h"

// The end of the user's session reaches the main window itself (WM_QUERYENDSESSION and
// WM_ENDSESSION, session_end.h). What is taken here is the console's: Ctrl+C, Ctrl+Break and the
// closing of the console that the process is attached to, if any.

namespace {

std::atomic<HWND> target{nullptr};
std::atomic<bool> requested{false};

// On a thread the system starts for the event: it only posts the close box's message.
BOOL WINAPI ConsoleRequest(DWORD kind) {
    if (requested.exchange(true)) {
        // The exit is under way. A second Ctrl+C goes to the system's handler, which ends the
        // process at once; the rest add nothing.
        if (kind == CTRL_C_EVENT) return FALSE;
    } else {
        PostMessageW(target.load(), WM_CLOSE, 0, 0);
    }
    // Closing the console, logging off and shutting down end the process as soon as this
    // handler returns: it waits for the program to end the process itself (the system allows
    // some seconds, more than the exit takes).
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT) {
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

bool TakeCloseRequests(Gadget* window) {
    if (!window || window->kind != GadgetKind::Window || target.load()) return false;
    target.store(window->hwnd);
    if (!SetConsoleCtrlHandler(ConsoleRequest, TRUE)) {
        target.store(nullptr);
        return false;
    }
    return true;
}
