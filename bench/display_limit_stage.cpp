// The display limit: how fast the main thread alone can put lines into the text area, with no
// network. The queue is filled directly with drains' worth of the same 39-character messages,
// in records of one look's worth each (not timed); each drain is then timed through ShowIncoming
// (the display lines into the view's store), the flush of the gathered appends into the widget, and
// one pass of the window system, which paints. 2,000,000 lines from an empty area, so most of them
// meet the cap as in the end-to-end runs. The resident size at the end is the program's with the
// area full at its cap.
#include <QCoreApplication>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/messages.h"
#include "bench/monotonic.h"
#include "bench/process_usage.h"
#include "bench/program_in_process.h"
#include "bench/results.h"
#include "bench/sender.h"
#include "bench/stages.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "receiver/incoming.h"

namespace {

constexpr int32_t kLoopbackIp = 0x7F000001;

// What a reader takes in one look at a connection before its window grows, which makes one
// queued record; a busy connection's looks grow to 64 KiB, which costs the drain less a line.
constexpr size_t kLookBytes = 8 * 1024;

// Queues count messages of sender 0 from line first on, in records as readers would. The
// queue is empty whenever this runs, since each drain takes all of it, so the batch goes in at
// once even though this is the main thread.
void Queue(uint64_t first, uint64_t count) {
    char line[kLineBytes];
    Incoming record;
    record.ip = kLoopbackIp;
    for (uint64_t seq = first; seq < first + count; ++seq) {
        FormatLine(line, 0, seq, 0);
        record.text.append(line, kMessageChars);
        record.ends.push_back(static_cast<uint32_t>(record.text.size()));
        if (record.text.size() + kMessageChars > kLookBytes) AddIncoming(record);
    }
    AddIncoming(record);
}

}  // namespace

int DisplayLimitStage() {
    if (StartProgram() == 0) return 1;
    const uint64_t perDrain = static_cast<uint64_t>(kDrainChars) / kMessageChars;
    int64_t drainNs = 0;
    int64_t flushNs = 0;
    int64_t passNs = 0;
    uint64_t drains = 0;
    int64_t cpuNs = 0;
    for (uint64_t shown = 0; shown < kTotalLines; shown += perDrain, ++drains) {
        Queue(shown, std::min(perDrain, kTotalLines - shown));
        const int64_t cpuBefore = CallingThreadCpuNs();
        const int64_t start = NowNs();
        ShowIncoming();
        const int64_t drained = NowNs();
        TextAreaView(textArea);  // The view catches up with what the drain appended.
        const int64_t flushed = NowNs();
        QCoreApplication::processEvents();
        const int64_t passed = NowNs();
        cpuNs += CallingThreadCpuNs() - cpuBefore;
        drainNs += drained - start;
        flushNs += flushed - drained;
        passNs += passed - flushed;
    }
    const double seconds = static_cast<double>(drainNs + flushNs + passNs) / 1e9;
    Record("display_limit_lines_per_s", static_cast<double>(kTotalLines) / seconds);
    Record("display_cpu_us_per_line", static_cast<double>(cpuNs) / 1e3 / kTotalLines);
    Record("display_lines_per_drain", static_cast<double>(perDrain));
    Record("display_drain_ms", NsToMs(drainNs) / static_cast<double>(drains));
    Record("display_flush_ms", NsToMs(flushNs) / static_cast<double>(drains));
    Record("display_pass_ms", NsToMs(passNs) / static_cast<double>(drains));
    // The area is full at its cap by now, and nothing else holds text: the view's own size, once
    // the program has done what its next tick, finding the queue empty, does.
    ReleaseShownMemory();
    Record("display_rss_full_mb", static_cast<double>(ResidentBytes()) / (1024.0 * 1024.0));
    EndBenchmark();
}
