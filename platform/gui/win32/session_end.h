// The end of the user's session becomes the close request that "Exit" also answers, so that
// the program saves its settings before the system ends the process. Main thread only.
#pragma once

#include "platform/gui/win32/windows_api.h"

struct Gadget;

// The answer to WM_QUERYENDSESSION: the session may end; the work is done when it does.
LRESULT SessionEndQuery(Gadget* window);

// For WM_ENDSESSION when the session ends: the system may end the process as soon as the window
// has answered, so the main window raises WindowClose and lets the program run its exit before
// it answers, which it then never does (message_pump.h). Other windows do nothing.
void SessionEnding(Gadget* window);
