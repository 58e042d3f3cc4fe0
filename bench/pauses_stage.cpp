// How often the machine itself stops a busy thread: one thread reads the clock in a tight loop
// for a few seconds and counts the gaps between two readings. On bare hardware the gaps stay
// far under a millisecond; a virtual machine whose host takes its cores away shows gaps of tens
// of milliseconds, and every latency and frame figure of the run carries them too.
#include <algorithm>
#include <cstdint>

#include "bench/monotonic.h"
#include "bench/results.h"
#include "bench/stages.h"

namespace {

constexpr int64_t kSpinNs = 5'000'000'000;
// A gap this long is a stop of the thread, not the cost of reading the clock.
constexpr int64_t kStopNs = 5'000'000;

}  // namespace

int PausesStage() {
    const int64_t start = NowNs();
    int64_t last = start;
    int64_t stops = 0;
    int64_t stoppedNs = 0;
    int64_t longest = 0;
    for (int64_t now = start; now - start < kSpinNs; now = NowNs()) {
        const int64_t gap = now - last;
        if (gap > kStopNs) {
            ++stops;
            stoppedNs += gap;
            longest = std::max(longest, gap);
        }
        last = now;
    }
    const double seconds = static_cast<double>(last - start) / 1e9;
    Record("pauses_per_s", static_cast<double>(stops) / seconds);
    Record("pauses_longest_ms", NsToMs(longest));
    Record("pauses_share_percent",
           100.0 * static_cast<double>(stoppedNs) / static_cast<double>(last - start));
    return 0;
}
