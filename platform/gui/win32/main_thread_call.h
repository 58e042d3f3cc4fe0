// Running a function on the main thread from another one, for the rare caller that the system
// puts on a thread of its own (UI Automation, when it does not keep to COM's apartments). The
// main thread runs it while it handles its messages, or while it waits inside a call that lets
// sent messages through.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/win32/windows_api.h"

// Makes the window that the calls go through. Main thread; returns whether it is there.
bool PrepareMainThreadCalls();

// Runs call on the main thread and returns what it returned: at once on the main thread, else
// by a message sent there, waiting until it has run. fallback when the main thread cannot be
// reached (PrepareMainThreadCalls was not called or failed). Any thread.
HRESULT CallOnMainThread(const std::function<HRESULT()>& call, HRESULT fallback);

// How many calls came from other threads, for tests. Any thread.
int64_t CallsBroughtOver();
