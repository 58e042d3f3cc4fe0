// Handling the system's messages for the main thread while it waits for the next event.
//
// The messages are handled on a fiber of the main thread's own, and the program runs on the
// thread's first fiber. Both are the main thread, so every window object stays on it; but a
// window procedure that must not return before the program has done something (the end of the
// session, which may end the process as soon as the window has answered) can switch to the
// program, let it take its events, and keep handling messages from where it stands. Main thread
// only.
#pragma once

#include <cstdint>

// Waits with no limit.
constexpr uint32_t kNoTimeout = 0xFFFFFFFF;

// Handles the system's messages, sleeping while there are none, until an event is waiting or
// timeoutMs milliseconds have passed.
void AwaitEvent(uint32_t timeoutMs);

// From a window procedure: hands the main thread to the program, which takes the events waiting
// and those still to come, and goes on handling messages whenever the program waits, for as
// long as the process lives. Returns at once, having done nothing, when the caller is not the
// message fiber (a popup menu's or a box's own loop is running on the program's fiber).
void ServeProgramFromHere();
