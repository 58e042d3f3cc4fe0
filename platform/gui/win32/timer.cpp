// The timer that raises TimerTick events.
//
// WM_TIMER will not do at 100 Hz: the system makes it only when the queue is otherwise empty and
// only at its clock's granularity (15.6 ms unless raised), so it ticks at about 64 Hz and falls
// behind under input. Instead a timer-queue timer, with the system's timer resolution raised to
// 1 ms, calls back on a pool thread every period, and the callback only posts a message to a
// message-only window of the main thread, which raises the tick. A tick posted and not yet handled
// keeps further callbacks from posting, so ticks never pile up in the message queue while the main
// thread is busy, and the messages still reach the window inside a popup menu's or a box's loop.
#include <limits>

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"

// After <windows.h>, which it needs.
#include <timeapi.h>

namespace {

constexpr wchar_t kTickClass[] = L"HarkenwireTicks";
constexpr UINT kTickMessage = WM_APP + 1;

// Returns the count after ticks: one more, starting again at 1 after the largest 32-bit count
// (some 248 days at 100 ticks a second), so that the count never overflows and stays positive.
int32_t NextTickCount(int32_t ticks) {
    return ticks == std::numeric_limits<int32_t>::max() ? 1 : ticks + 1;
}

LRESULT CALLBACK TickProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kTickMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
    Timer* timer = reinterpret_cast<Timer*>(lParam);
    timer->pending.store(false, std::memory_order_release);
    timer->ticks = NextTickCount(timer->ticks);
    RaiseEvent(TimerTick, timer, timer->ticks);
    return 0;
}

// On a pool thread.
void CALLBACK Fire(void* argument, BOOLEAN) {
    Timer* timer = static_cast<Timer*>(argument);
    if (!timer->pending.exchange(true, std::memory_order_acq_rel)) {
        PostMessageW(timer->sink, kTickMessage, 0, reinterpret_cast<LPARAM>(timer));
    }
}

HWND MakeSink() {
    static const bool registered = [] {
        WNDCLASSEXW sinkClass{};
        sinkClass.cbSize = sizeof(sinkClass);
        sinkClass.lpfnWndProc = TickProcedure;
        sinkClass.hInstance = ModuleHandle();
        sinkClass.lpszClassName = kTickClass;
        return RegisterClassExW(&sinkClass) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, kTickClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ModuleHandle(),
                           nullptr);
}

}  // namespace

Timer* CreateTimer(int32_t rate) {
    if (rate <= 0 || 1000 / rate == 0) return nullptr;
    const DWORD period = static_cast<DWORD>(1000 / rate);
    // Raised for the rest of the process; the system restores it when the process ends.
    static const bool fineClock = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fineClock;
    auto timer = std::make_unique<Timer>();
    timer->sink = MakeSink();
    if (!timer->sink) return nullptr;
    Timer* kept = KeepTimer(std::move(timer));
    if (!CreateTimerQueueTimer(&kept->systemTimer, nullptr, Fire, kept, period, period,
                               WT_EXECUTEINTIMERTHREAD)) {
        return nullptr;
    }
    return kept;
}
