// Close requests by signal: SIGINT, SIGTERM and SIGHUP. The handler only writes the signal's
// number into a pipe; a thread of its own reads the pipe and posts the request to the main
// thread through Qt's event loop, which is safe from any thread.
#include "platform/gui/close_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

#include "platform/gui/events.h"
#include "platform/gui/qt/gadget.h"
#include "platform/gui/raise_event.h"
#include "platform/thread.h"

namespace {

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe's write end, set before the first handler is installed and never changed.
int requestWriteEnd = -1;

struct RequestReader {
    int readEnd;
    Gadget* window;
};

void OnCloseSignal(int number) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // Non-blocking: a full pipe already holds more requests than the reader acts on.
    [[maybe_unused]] const ssize_t written = write(requestWriteEnd, &byte, 1);
    errno = savedErrno;
}

// Posts the first request to the main thread; after it, a SIGINT ends the process at once by
// the signal's own default action, and anything else is dropped.
void* ReadRequests(void* argument) {
    const RequestReader reader = *static_cast<RequestReader*>(argument);
    delete static_cast<RequestReader*>(argument);
    bool posted = false;
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(reader.readEnd, &number, 1);
        if (got != 1) {
            if (got < 0 && errno == EINTR) continue;
            return nullptr;  // The write end is never closed; nothing more can come.
        }
        if (!posted) {
            posted = true;
            Gadget* window = reader.window;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [window] { RaiseEvent(WindowClose, window, 0); },
                Qt::QueuedConnection);
        } else if (number == SIGINT) {
            signal(SIGINT, SIG_DFL);
            raise(SIGINT);
        }
    }
}

}  // namespace

bool TakeCloseRequests(Gadget* window) {
    if (window == nullptr || window->kind != GadgetKind::Window || requestWriteEnd != -1)
        return false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);

    auto* reader = new RequestReader{ends[0], window};
    Thread* thread = CreateThread(ReadRequests, reader);
    if (thread == nullptr) {
        delete reader;
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    ReleaseThread(thread);

    requestWriteEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kCloseSignals) sigaction(number, &action, nullptr);
    return true;
}
