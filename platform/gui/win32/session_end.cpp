#include "platform/gui/win32/session_end.h"

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_pump.h"

namespace {

std::atomic<HWND> consoleTarget{nullptr};

// On a thread the system starts for the signal.
BOOL WINAPI ConsoleSignal(DWORD signal) {
    HWND target = consoleTarget.load();
    if (!target) return FALSE;
    PostMessageW(target, WM_CLOSE, 0, 0);
    // Closing the console, logging off and shutting down end the process once this handler
    // returns: it waits for the program to end the process itself (the system allows some
    // seconds, more than the exit takes).
    if (signal == CTRL_CLOSE_EVENT || signal == CTRL_LOGOFF_EVENT ||
        signal == CTRL_SHUTDOWN_EVENT) {
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

LRESULT SessionEndQuery(Gadget*) { return TRUE; }

void SessionEnding(Gadget* window) {
    if (window != MainWindowGadget()) return;
    RaiseEvent(WindowClose, window, 0);
    ServeProgramFromHere();
}

void WatchConsoleClose(Gadget* window) {
    consoleTarget.store(window->hwnd);
    SetConsoleCtrlHandler(ConsoleSignal, TRUE);
}
