// Latency at a steady 1,000 lines a second: 8 senders each send one stamped line every 8 ms
// (each write leaves at once), staggered by 1 ms, for 10 seconds. A line's latency runs from
// the moment just before its write to the moment its text is inserted into the text area's
// document, that is when the flush of the gathered appends puts it there; and, for the figure
// the user sees, to the moment the view's next paint after that begins.
#include <QEvent>
#include <QObject>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "bench/monotonic.h"
#include "bench/program_in_process.h"
#include "bench/results.h"
#include "bench/sender.h"
#include "bench/stages.h"
#include "bench/statistics.h"
#include "platform/gui/qt/testing/qt_access.h"

namespace {

// Notes when the view's viewport begins each paint.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(std::function<void()> painting) : painting_(std::move(painting)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painting_();
        return false;
    }

  private:
    std::function<void()> painting_;
};

constexpr int kSenders = 8;
constexpr int kLinesPerSender = 1'250;
constexpr auto kInterval = std::chrono::milliseconds(8);
constexpr int32_t kRunLimitMs = 30'000;

}  // namespace

int LatencyStage() {
    const int32_t port = StartProgram();
    if (port == 0) return 1;
    auto senders = ConnectSenders(port, kSenders, true);
    if (senders.empty()) return 1;

    std::vector<double> latencies;
    std::vector<int64_t> unpainted;  // the stamps of lines inserted since the last paint
    std::vector<double> paintLatencies;
    PaintWatch paints([&] {
        const int64_t now = NowNs();
        for (const int64_t stamp : unpainted) paintLatencies.push_back(NsToMs(now - stamp));
        unpainted.clear();
    });
    TextAreaView(textArea)->viewport()->installEventFilter(&paints);
    WatchTextArea([&latencies, &unpainted](int32_t position, int32_t chars) {
        const int64_t now = NowNs();
        const Text text = TextAreaRange(position, chars);
        for (size_t start = 0; start + kDisplayLineChars <= text.size();
             start += kDisplayLineChars) {
            const LineFields fields = ParseMessage(
                std::u16string_view(text).substr(start + kDisplayPrefixChars, kMessageChars));
            if (fields.ok && fields.stampNs != 0) {
                latencies.push_back(NsToMs(now - fields.stampNs));
                unpainted.push_back(fields.stampNs);
            }
        }
    });

    std::latch go(1);
    std::vector<std::thread> threads;
    const auto begin = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    for (int client = 0; client < kSenders; ++client) {
        threads.emplace_back([&go, &senders, client, begin] {
            go.wait();
            for (int line = 0; line < kLinesPerSender; ++line) {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(client) +
                                              line * kInterval);
                if (!senders[client]->SendStampedLine()) return;
            }
        });
    }
    go.count_down();
    const size_t expected = static_cast<size_t>(kSenders) * kLinesPerSender;
    const bool all =
        RunEventLoopUntil([&] { return paintLatencies.size() >= expected; }, kRunLimitMs);
    if (all) {
        for (std::thread& thread : threads) thread.join();
    }
    Record("latency_p50_ms", Percentile(latencies, 50));
    Record("latency_p99_ms", Percentile(latencies, 99));
    Record("latency_max_ms", Largest(latencies));
    Record("latency_lines", static_cast<double>(latencies.size()));
    Record("latency_paint_p99_ms", Percentile(paintLatencies, 99));
    Record("latency_paint_max_ms", Largest(paintLatencies));
    EndBenchmark();
}
