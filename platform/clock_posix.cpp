#include "platform/clock.h"

#include <time.h>

#include <cerrno>

int64_t ClockMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Unsigned arithmetic wraps at 2^32 as the contract says.
uint32_t MilliSecs() { return static_cast<uint32_t>(ClockMs()); }

void Delay(int32_t ms) {
    if (ms <= 0) return;
    timespec remaining{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    // A signal cuts the sleep short; sleep the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
