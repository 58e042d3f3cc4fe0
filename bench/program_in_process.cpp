#include "bench/program_in_process.h"

#include <algorithm>
#include <utility>

#include "app/main_window.h"
#include "app/startup.h"
#include "bench/monotonic.h"
#include "platform/clock.h"
#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/process.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/listener.h"

namespace {

constexpr int32_t kListenerWaitMs = 5000;
constexpr int32_t kAcceptWaitMs = 5000;

// Looked up once: TextAreaView catches up with the appends, which must not happen from inside
// a catch-up.
MessageView* View() {
    static MessageView* const view = TextAreaView(textArea);
    return view;
}

}  // namespace

int32_t StartProgram() {
    InitPlatform();
    return OpenMainWindow() ? ListenerPort() : 0;
}

int32_t ListenerPort() {
    int32_t port = 0;
    WaitUntil(
        [&port] {
            const std::vector<int32_t> ports = ListeningPorts();
            if (!ports.empty()) port = ports.front();
            return port != 0;
        },
        kListenerWaitMs);
    return port;
}

bool WaitConnectionThreads(size_t count, int32_t timeoutMs) {
    return WaitUntil([count] { return ConnectionCount() >= count; }, timeoutMs);
}

std::vector<std::unique_ptr<Sender>> ConnectSenders(int32_t port, int count, bool noDelay) {
    std::vector<std::unique_ptr<Sender>> senders;
    for (int client = 0; client < count; ++client) {
        auto sender = std::make_unique<Sender>(port, client, noDelay);
        if (!sender->Connected() ||
            !WaitConnectionThreads(static_cast<size_t>(client) + 1, kAcceptWaitMs)) {
            return {};
        }
        senders.push_back(std::move(sender));
    }
    return senders;
}

bool RunEventLoopUntil(const std::function<bool()>& done, int32_t timeoutMs,
                       const std::function<void(int32_t kind)>& after) {
    const int64_t deadline = NowNs() + static_cast<int64_t>(timeoutMs) * 1'000'000;
    // The program's own timer rests while nothing arrives; this one ticks a hundred times a
    // second throughout, so each wait ends well within the deadline. Its ticks are not the
    // program's to handle.
    static Timer* const watch = CreateTimer(100);
    while (!done()) {
        if (NowNs() > deadline) return done();
        const int32_t kind = WaitEvent();
        if (EventSource() != watch) HandleEvent(kind);
        if (after) after(kind);
    }
    return true;
}

void WatchTextArea(std::function<void(int32_t position, int32_t chars)> inserted) {
    View()->SetAppendObserver([inserted = std::move(inserted)](int64_t position, int64_t added) {
        // Positions count from the oldest character still held, as TextAreaRange reads them.
        const int64_t head = View()->Store().Head();
        if (added > 0) {
            inserted(static_cast<int32_t>(std::max(position, head) - head),
                     static_cast<int32_t>(added));
        }
    });
}

Text TextAreaRange(int32_t position, int32_t chars) {
    return ToText(View()->TextRange(position, static_cast<int64_t>(position) + chars));
}

int64_t TextAreaLength() { return View()->Length(); }

void EndBenchmark() { EndProcess(); }
