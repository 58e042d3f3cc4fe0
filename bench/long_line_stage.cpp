// A very long line beside short ones: one sender writes 50 MiB of letters with no line feed
// as fast as the program takes them and then closes, while a second sends one stamped short
// line every 10 ms and a user clicks "Clear messages" every 100 ms. The figures: how long the
// short lines take from their write to the text area, how long each click waits for its
// action, and the process's peak resident size. The run ends once every letter of the long
// line has reached the text area, or at the time limit.
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench/clicking_user.h"
#include "bench/monotonic.h"
#include "bench/press_button.h"
#include "bench/process_usage.h"
#include "bench/program_in_process.h"
#include "bench/results.h"
#include "bench/sender.h"
#include "bench/stages.h"
#include "bench/statistics.h"
#include "platform/gui/events.h"

namespace {

constexpr uint64_t kRunBytes = uint64_t{50} << 20;
constexpr auto kLineInterval = std::chrono::milliseconds(10);
constexpr auto kClickInterval = std::chrono::milliseconds(100);
constexpr int32_t kRunLimitMs = 90'000;
constexpr int32_t kAfterRunMs = 1'000;
constexpr int32_t kLastLinesWaitMs = 5'000;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kLineSender = 1;

// What the text area received, as its inserts are seen: the short lines' latencies and how
// many letters of the long line have arrived.
struct Arrivals {
    std::vector<double> latenciesMs;
    uint64_t runChars = 0;
    int64_t runShownAt = 0;  // When the last letter arrived; 0 until then.
};

// Sorts the whole display lines of one insert into short lines and pieces of the long one.
void Sort(const Text& inserted, int64_t now, Arrivals& arrivals) {
    const std::u16string_view text(inserted);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        const LineFields fields = line.size() == kDisplayLineChars - 1
                                      ? ParseMessage(line.substr(kDisplayPrefixChars))
                                      : LineFields{};
        if (fields.ok && fields.client == kLineSender) {
            arrivals.latenciesMs.push_back(NsToMs(now - fields.stampNs));
        } else if (line.size() > kDisplayPrefixChars) {
            arrivals.runChars += line.size() - kDisplayPrefixChars;
        }
        start = end + 1;
    }
    if (arrivals.runChars >= kRunBytes && arrivals.runShownAt == 0) arrivals.runShownAt = now;
}

}  // namespace

int LongLineStage() {
    const int32_t port = StartProgram();
    if (port == 0) return 1;
    auto senders = ConnectSenders(port, 2, true);
    if (senders.empty()) return 1;
    Record("long_line_rss_start_mb", static_cast<double>(ResidentBytes()) / kMiB);

    Arrivals arrivals;
    WatchTextArea([&arrivals](int32_t position, int32_t chars) {
        const int64_t now = NowNs();
        Sort(TextAreaRange(position, chars), now, arrivals);
    });

    std::atomic<bool> stopLines{false};
    std::thread lines([&senders, &stopLines] {
        auto next = std::chrono::steady_clock::now();
        while (!stopLines && senders[kLineSender]->SendStampedLine()) {
            next += kLineInterval;
            std::this_thread::sleep_until(next);
        }
    });
    const int64_t start = NowNs();
    std::thread run([&senders] {
        senders[0]->SendUnterminated(kRunBytes);
        senders[0]->Close();
    });
    ClickingUser user(AimAt(clearButton), kClickInterval);
    const auto clicks = [&user](int32_t kind) {
        if (kind == GadgetAction && EventSource() == clearButton) user.Handled();
    };

    RunEventLoopUntil([&arrivals] { return arrivals.runShownAt != 0; }, kRunLimitMs, clicks);
    RunEventLoopUntil([] { return false; }, kAfterRunMs, clicks);
    user.Stop();
    stopLines = true;
    lines.join();
    const uint64_t sent = senders[kLineSender]->Sent();
    RunEventLoopUntil([&] { return arrivals.latenciesMs.size() >= sent; }, kLastLinesWaitMs);

    const bool complete = arrivals.runShownAt != 0 && arrivals.latenciesMs.size() == sent;
    Record("long_line_complete", complete ? 1 : 0);
    Record("long_line_seconds",
           NsToMs((arrivals.runShownAt ? arrivals.runShownAt : NowNs()) - start) / 1000);
    Record("long_line_run_mb", static_cast<double>(arrivals.runChars) / kMiB);
    Record("long_line_short_sent", static_cast<double>(sent));
    Record("long_line_short_shown", static_cast<double>(arrivals.latenciesMs.size()));
    Record("long_line_latency_p50_ms", Percentile(arrivals.latenciesMs, 50));
    Record("long_line_latency_p99_ms", Percentile(arrivals.latenciesMs, 99));
    Record("long_line_latency_max_ms", Largest(arrivals.latenciesMs));
    Record("long_line_press_p50_ms", Percentile(user.WaitsMs(), 50));
    Record("long_line_press_p99_ms", Percentile(user.WaitsMs(), 99));
    // A click given up on waited at least ClickingUser::kGiveUpMs.
    Record("long_line_press_max_ms",
           user.Missed() > 0 ? ClickingUser::kGiveUpMs : Largest(user.WaitsMs()));
    Record("long_line_press_handled", static_cast<double>(user.WaitsMs().size()));
    Record("long_line_press_missed", static_cast<double>(user.Missed()));
    Record("long_line_peak_rss_mb", static_cast<double>(PeakResidentBytes()) / kMiB);
    // Once the whole line has arrived its sender is done; otherwise it may be stalled in a
    // write, and ends with the process.
    if (arrivals.runShownAt != 0) {
        run.join();
    } else {
        run.detach();
    }
    EndBenchmark();
}
