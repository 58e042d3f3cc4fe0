// What each system's window layer gives the event queue (events.cpp, compiled into the window
// layer of the system built). Main thread only.
#pragma once

// Hands gathered text-area appends to their views, then sleeps in the window system's own wait
// until it has something for the main thread (never by polling), and handles all of it; returns
// once that has raised an event, or, where the system cannot tell, after one round.
void HandleSystemMessages();
