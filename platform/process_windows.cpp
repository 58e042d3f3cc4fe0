#include "platform/process.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/memory.h"

namespace {

// The handlers for EndProcess. The C runtime that mingw-w64 links by default has no quick-exit
// handlers of its own. Never destroyed: a handler may be registered or run during the end.
struct EndHandlers {
    std::mutex mutex;  // Guards handlers.
    std::vector<void (*)()> handlers;
};

EndHandlers& TheEndHandlers() {
    static EndHandlers* const handlers = new EndHandlers;
    return *handlers;
}

}  // namespace

void InitProcess() {
    // Winsock needs starting before the first socket. Sockets are handles with no per-process
    // limit that a thousand would reach, and a send on a closed socket is an error already, so
    // nothing else is needed for them. Nothing cleans it up: a reader may still be blocked in
    // a receive when the process ends, and a clean-up would close its socket under it.
    WSADATA details{};
    WSAStartup(MAKEWORD(2, 2), &details);
    SetUpAllocator();
}

void AtProcessEnd(void (*handler)()) {
    EndHandlers& end = TheEndHandlers();
    const std::lock_guard lock(end.mutex);
    end.handlers.push_back(handler);
}

void EndProcess() {
    // Ending twice at once would run the handlers twice, so the first caller ends the process
    // and any later one waits for that to happen.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) Sleep(INFINITE);
    }
    std::fflush(nullptr);
    EndHandlers& end = TheEndHandlers();
    std::vector<void (*)()> handlers;
    {
        const std::lock_guard lock(end.mutex);
        handlers = end.handlers;
    }
    for (auto handler = handlers.rbegin(); handler != handlers.rend(); ++handler) (*handler)();
    // Not ExitProcess: it stops the other threads wherever they are and then runs every
    // library's detach code under the loader lock, which deadlocks when a stopped thread held a
    // lock that the detach code takes; a connection thread that is just ending holds such locks
    // (under Wine the process then hangs until the system kills it). TerminateProcess runs no
    // code of any library and no static destructor or std::atexit handler; what the program
    // needs done at the end has been done above.
    TerminateProcess(GetCurrentProcess(), 0);
    // TerminateProcess does not return for the calling process; this satisfies [[noreturn]].
    for (;;) Sleep(INFINITE);
}
