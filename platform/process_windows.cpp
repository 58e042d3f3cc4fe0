#include "platform/process.h"

#include <winsock2.h>
// winsock2.h first: windows.h would otherwise bring in the old winsock.h.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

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

// Undoes InitProcess; runs once, at whichever process end comes.
void CleanUpProcess() { WSACleanup(); }

}  // namespace

void InitProcess() {
    // Winsock needs starting before the first socket. Sockets are handles with no per-process
    // limit that a thousand would reach, and a send on a closed socket is an error already, so
    // nothing else is needed for them.
    WSADATA details{};
    WSAStartup(MAKEWORD(2, 2), &details);
    AtProcessEnd(CleanUpProcess);
    std::atexit(CleanUpProcess);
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
    // ExitProcess stops the other threads and ends the process without the static destructors
    // and std::atexit handlers, which only a return from main or exit() runs.
    ExitProcess(0);
}
