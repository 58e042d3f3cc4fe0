// Ending the process and preparing it at start.
#pragma once

// Prepares the process-wide resources that the rest of the platform relies on: the sockets
// layer, room for a thousand connections' sockets, and a write to a closed socket failing as an
// error instead of ending the process. What it starts is cleaned up at process end, by
// EndProcess or by a return from main. Main thread, once, before any other thread starts.
void InitProcess();

// Registers handler to run when EndProcess ends the process; handlers run in the reverse order
// of their registration. Any thread.
void AtProcessEnd(void (*handler)());

// Ends the process with exit status 0, from any thread, while other threads keep running:
// buffered output is flushed and the handlers registered with AtProcessEnd run, but no static
// destructor and no std::atexit handler does, so nothing that another thread is still using is
// torn down under it. A second caller while the first is ending just waits for the end. Never
// returns.
[[noreturn]] void EndProcess();
