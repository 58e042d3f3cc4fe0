// The system's requests that the program end, taken as close requests of the main window.
//
// A desktop session ends its programs, and a terminal interrupts the program it runs, through
// the system rather than through the window: on Linux by the signals SIGTERM (session end,
// service managers), SIGHUP (the terminal went away) and SIGINT (Ctrl+C); on Windows by
// WM_QUERYENDSESSION and WM_ENDSESSION at the session's end, and by Ctrl+C or Ctrl+Break in the
// console the program was started from. An implementation for a system takes each of these as
// a close request: it raises WindowClose on the main thread with the window as source and data
// 0, exactly as the window's close box does, so that the program ends through its own exit
// sequence and saves what it keeps. What the system allows before it ends the process anyway
// is the implementation's to respect: on Windows the settings must be saved before the reply to
// WM_ENDSESSION, for the process ends right after it.
//
// Nothing runs inside a signal handler or a console handler beyond handing the request to a
// thread that only posts it to the main thread; the request never waits for the main thread.
// A second Ctrl+C after the first one has been posted ends the process at once, without the
// exit sequence, for a program that does not react (on Linux by the default action of SIGINT,
// so the shell sees an interrupted program); any other request after the first does nothing
// more.
#pragma once

#include "platform/gui/gadgets.h"

// Starts taking the system's requests to end the program as close requests of window (the
// main window). Main thread, once, after the window is made. Returns false, and the requests
// keep the system's default effect (ending the process at once, status 128 plus the signal's
// number on Linux), when they cannot be taken: window is null, they are taken already, or the
// system gives no pipe or thread.
bool TakeCloseRequests(Gadget* window);
