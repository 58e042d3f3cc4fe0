// The system's requests that the program end, taken as close requests of the main window.
//
// A session's end and an interrupt from a terminal come through the system, not the window: on
// Linux SIGTERM (session end, service managers), SIGHUP (the terminal went away) and SIGINT
// (Ctrl+C); on Windows WM_QUERYENDSESSION and WM_ENDSESSION, and Ctrl+C or Ctrl+Break in the
// program's console. Every implementation raises, for the first of them, one WindowClose on the
// main thread with the window as source and data 0, as the close box does, so the program ends
// through its own exit sequence and saves its settings. Nothing runs in a signal or console
// handler beyond handing the request to a thread that only posts it to the main thread. A
// second Ctrl+C ends the process at once, without the exit sequence (on Linux by the default
// action of SIGINT); any other request after the first does nothing. Where the system ends the
// process after a reply (WM_ENDSESSION on Windows), the settings must be saved before it.
#pragma once

#include "platform/gui/gadgets.h"

// Starts taking the system's requests to end the program as close requests of window (the
// main window). Main thread, once, after the window is made. Returns false, and the requests
// keep the system's default effect (ending the process at once; on Linux with status 128 plus
// the signal's number), when they cannot be taken: window is null or no window, they are taken
// already, or the system gives no pipe or thread.
bool TakeCloseRequests(Gadget* window);
