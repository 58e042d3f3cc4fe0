// The reference designs: what a user could run instead of the program, fed the same workload
// as the end-to-end run with 8 senders and checked the same way, so that the table can show
// the program's rate against each.
//
// "byte": one thread per connection receiving one byte per call, a queue guarded by a mutex,
// and a 100 Hz timer on the main thread that moves each queued line into a plain-text editor
// with an insert of its own (the gathered append flushed after every line), within the same
// 4,194,304-character cap. It runs kByteLines lines rather than kTotalLines, since at its rate
// the whole count would take minutes; its rate is over those lines, each checked.
// "peek": readers that peek and then receive all the complete lines seen with one call, and a
// drain that inserts everything queued with one insert per tick.
//
// Both run in this process on the offscreen window system that bench/run.sh sets up, in a
// window the size of the program's text area.
#include <QApplication>
#include <QTextDocument>
#include <QTimer>
#include <string>

#include "bench/monotonic.h"
#include "bench/process_usage.h"
#include "bench/program_in_process.h"
#include "bench/reference_receiver.h"
#include "bench/reference_view.h"
#include "bench/results.h"
#include "bench/sender.h"
#include "bench/sending_threads.h"
#include "bench/stages.h"
#include "bench/tail_check.h"
#include "platform/gui/qt/qt_text.h"

namespace {

constexpr int kSenders = 8;
constexpr uint64_t kByteLines = 200'000;
constexpr int32_t kAcceptWaitMs = 5'000;
constexpr int32_t kRunLimitMs = 120'000;
constexpr int kTickMs = 10;
// The program's text area in its window at the start-up size.
constexpr int kViewWidth = 480;
constexpr int kViewHeight = 575;

// Returns the display line of a received line: "[From ", the dotted sender, "]", a tab, the
// message and a line feed.
QString DisplayLine(const ReceivedLine& line) {
    return QStringLiteral("[From %1.%2.%3.%4]\t")
               .arg(line.ip >> 24)
               .arg((line.ip >> 16) & 0xFF)
               .arg((line.ip >> 8) & 0xFF)
               .arg(line.ip & 0xFF) +
           QLatin1StringView(line.bytes.data(), static_cast<qsizetype>(line.bytes.size())) +
           QLatin1Char('\n');
}

// Moves every queued line into the view: one insert per line, or one for them all.
void Drain(ReferenceReceiver& receiver, ReferenceView& view, ReadStyle style) {
    for (const ReceivedLine& line : receiver.TakeAll()) {
        view.Append(DisplayLine(line));
        if (style == ReadStyle::OneByte) view.Flush();
    }
    view.Flush();
}

}  // namespace

int ReferenceStage(const std::string& design) {
    if (design != "byte" && design != "peek") return 2;
    const ReadStyle style = design == "byte" ? ReadStyle::OneByte : ReadStyle::Peek;
    const std::string key = "ref_" + design;
    static int argc = 1;
    static char name[] = "harkenwire_bench";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ReferenceView view;
    view.resize(kViewWidth, kViewHeight);
    view.show();

    // Lives until the process ends, as its threads do.
    static ReferenceReceiver receiver(style, kSenders);
    if (receiver.Port() == 0) return 1;
    std::vector<std::unique_ptr<Sender>> senders;
    for (int client = 0; client < kSenders; ++client) {
        senders.push_back(std::make_unique<Sender>(receiver.Port(), client, false));
        if (!senders.back()->Connected()) return 1;
    }
    if (!receiver.WaitAccepted(kAcceptWaitMs)) return 1;

    const uint64_t lines = style == ReadStyle::OneByte ? kByteLines : kTotalLines;
    const uint64_t share = lines / kSenders;
    const int64_t expected = static_cast<int64_t>(share * kSenders * kDisplayLineChars);
    int64_t appended = 0;
    int64_t lastLineAt = 0;
    QObject::connect(view.document(), &QTextDocument::contentsChange, [&](int, int, int added) {
        appended += added;
        if (appended >= expected && lastLineAt == 0) lastLineAt = NowNs();
    });
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] { Drain(receiver, view, style); });
    tick.start(kTickMs);

    SendingThreads sending(senders, share);
    const int64_t processCpuBefore = ThisProcessCpuNs();
    const int64_t mainCpuBefore = CallingThreadCpuNs();
    const int64_t firstByteAt = sending.Release();
    const int64_t deadline = firstByteAt + int64_t{kRunLimitMs} * 1'000'000;
    while (lastLineAt == 0 && NowNs() < deadline) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const int64_t mainCpu = CallingThreadCpuNs() - mainCpuBefore;
    const int64_t processCpu = ThisProcessCpuNs() - processCpuBefore;
    const bool arrived = lastLineAt != 0;
    const bool complete = arrived && appended == expected &&
                          TailIsComplete(ToText(view.AllText()), kSenders, share - 1);
    const double shown = static_cast<double>(appended) / kDisplayLineChars;
    const double seconds = NsToMs((arrived ? lastLineAt : NowNs()) - firstByteAt) / 1000;
    Record(key + "_lines_per_s", shown / seconds);
    Record(key + "_lines", shown);
    Record(key + "_seconds", seconds);
    Record(key + "_complete", complete ? 1 : 0);
    if (arrived) {
        const int64_t sendersCpu = sending.Join();
        const auto perLine = [shown](int64_t ns) { return static_cast<double>(ns) / 1e3 / shown; };
        Record(key + "_main_cpu_us_per_line", perLine(mainCpu));
        Record(key + "_readers_cpu_us_per_line", perLine(processCpu - mainCpu - sendersCpu));
    }
    EndBenchmark();
}
