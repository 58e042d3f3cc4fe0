// The end of the user's session and the console's close keys: both become the close request
// that "Exit" also answers, so that the program saves its settings before the system ends the
// process. Main thread only, unless a comment says otherwise.
#pragma once

#include "platform/gui/win32/windows_api.h"

struct Gadget;

// The answer to WM_QUERYENDSESSION: the session may end; the work is done when it does.
LRESULT SessionEndQuery(Gadget* window);

// For WM_ENDSESSION when the session ends: the system may end the process as soon as the window
// has answered, so the main window raises WindowClose and lets the program run its exit before
// it answers, which it then never does (message_pump.h). Other windows do nothing.
void SessionEnding(Gadget* window);

// Makes Ctrl+C, Ctrl+Break and the closing of the console that the process is attached to
// (if any) raise WindowClose on window. The system calls the handler on a thread of its own,
// which only posts the request to the window.
void WatchConsoleClose(Gadget* window);
