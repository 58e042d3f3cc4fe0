#include "platform/clock.h"

#include <windows.h>

#include <cstdint>

namespace {

// The performance counter's ticks a second; fixed at boot.
int64_t CounterFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

}  // namespace

int64_t ClockMs() {
    // The performance counter, not GetTickCount: that one moves in steps of the system tick,
    // about 16 ms, and the contract asks for 1 ms.
    static const int64_t frequency = CounterFrequency();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
}

// Unsigned arithmetic wraps at 2^32 as the contract says.
uint32_t MilliSecs() { return static_cast<uint32_t>(ClockMs()); }

void Delay(int32_t ms) {
    // Sleep may wake up to a tick early when ms is not a whole number of ticks: sleep again for
    // whatever is left.
    const uint32_t start = MilliSecs();
    for (;;) {
        const uint32_t elapsed = MilliSecs() - start;
        if (ms <= 0 || elapsed >= static_cast<uint32_t>(ms)) return;
        Sleep(static_cast<DWORD>(ms) - elapsed);
    }
}
