// Ending the process and preparing it at start.
#pragma once

// Prepares the process-wide resources that the rest of the platform relies on: the sockets
// layer, room for a thousand connections' sockets, a write to a closed socket failing as an
// error instead of ending the process, and the allocator (SetUpAllocator). What it starts lasts as
// long as the process and is released by the system when it ends; nothing tears it down before,
// since a reader may still be blocked in a receive then. Main thread, once, before any other thread
// starts.
void InitProcess();

// Registers handler to run when EndProcess ends the process; handlers run in the reverse order
// of their registration. Any thread.
void AtProcessEnd(void (*handler)());

// Ends the process with exit status 0, from any thread, while other threads keep running, some
// perhaps just ending: buffered output is flushed and the handlers registered with AtProcessEnd
// run, but no static destructor, no std::atexit handler and no library's clean-up does, so
// nothing that another thread is still using is torn down under it. A second caller while the
// first is ending just waits for the end. Never returns.
[[noreturn]] void EndProcess();
