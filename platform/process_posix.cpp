#include "platform/process.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"

void InitProcess() {
    // A thousand connections need more descriptors than the usual soft limit of 1024: raise it
    // to the hard limit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // A write to a closed socket raises SIGPIPE, which would end the process; ignored, it is
    // an error (EPIPE) instead. The sockets layer needs no start, and sleeps are fine already.
    signal(SIGPIPE, SIG_IGN);
    SetUpAllocator();
}

// The C library's quick-exit handlers, so that those registered with std::at_quick_exit run
// at the end as well.
void AtProcessEnd(void (*handler)()) { std::at_quick_exit(handler); }

void EndProcess() {
    // Ending twice at once is undefined, so the first caller ends the process and any later
    // one waits for that to happen.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    // The standard streams write through stdio (they are synchronised with it), so this
    // flushes them too.
    std::fflush(nullptr);
    // quick_exit runs the handlers registered for process end but no static destructor, which
    // could tear down what the window system's thread is still using.
    std::quick_exit(0);
}
