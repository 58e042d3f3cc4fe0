// The timer that raises TimerTick events.
//
// WM_TIMER will not do at 100 Hz: the system makes it only when the queue is otherwise empty and
// only at its clock's granularity (15.6 ms unless raised), so it ticks at about 64 Hz and falls
// behind under input. Instead a timer-queue timer calls back on a pool thread every period, and
// the callback only posts a message to a message-only window of the main thread, which raises the
// tick. A tick posted and not yet handled keeps further callbacks from posting, so ticks never
// pile up in the message queue while the main thread is busy, and the messages still reach the
// window inside a popup menu's or a box's loop. The system's timer resolution is raised to 1 ms
// only while some timer runs: a fine clock keeps the processor waking, and a paused timer should
// cost nothing.
#include <limits>

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"

// After <windows.h>, which it needs.
#include <timeapi.h>

namespace {

constexpr wchar_t kTickClass[] = L"HarkenwireTicks";
constexpr UINT kTickMessage = WM_APP + 1;
constexpr UINT kResumeMessage = WM_APP + 2;
constexpr UINT kFineClockMs = 1;
// The tick message's wParam when HurryTimer posted it: dropped if the timer is paused by then.
constexpr WPARAM kHurried = 1;

// Timers running now; the fine clock is asked for while there is one.
int runningTimers = 0;

// Returns the count after ticks: one more, starting again at 1 after the largest 32-bit count
// (some 248 days at 100 ticks a second), so that the count never overflows and stays positive.
int32_t NextTickCount(int32_t ticks) {
    return ticks == std::numeric_limits<int32_t>::max() ? 1 : ticks + 1;
}

void Tick(Timer* timer) {
    timer->ticks = NextTickCount(timer->ticks);
    RaiseEvent(TimerTick, timer, timer->ticks);
}

// On a pool thread.
void CALLBACK Fire(void* argument, BOOLEAN) {
    Timer* timer = static_cast<Timer*>(argument);
    if (!timer->pending.exchange(true, std::memory_order_acq_rel)) {
        PostMessageW(timer->sink, kTickMessage, 0, reinterpret_cast<LPARAM>(timer));
    }
}

// Starts the system's timer of a timer that has none; false when the system gives none.
bool Start(Timer* timer) {
    if (runningTimers++ == 0) timeBeginPeriod(kFineClockMs);
    if (CreateTimerQueueTimer(&timer->systemTimer, nullptr, Fire, timer, timer->period,
                              timer->period, WT_EXECUTEINTIMERTHREAD)) {
        return true;
    }
    timer->systemTimer = nullptr;
    if (--runningTimers == 0) timeEndPeriod(kFineClockMs);
    return false;
}

LRESULT CALLBACK TickProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Timer* timer = reinterpret_cast<Timer*>(lParam);
    switch (message) {
        case kTickMessage:
            timer->pending.store(false, std::memory_order_release);
            if (wParam != kHurried || timer->systemTimer != nullptr) Tick(timer);
            return 0;
        case kResumeMessage:
            timer->resuming.store(false, std::memory_order_release);
            if (timer->systemTimer == nullptr && Start(timer)) Tick(timer);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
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
    auto timer = std::make_unique<Timer>();
    timer->period = static_cast<DWORD>(1000 / rate);
    timer->sink = MakeSink();
    if (!timer->sink) return nullptr;
    Timer* kept = KeepTimer(std::move(timer));
    return Start(kept) ? kept : nullptr;
}

void PauseTimer(Timer* timer) {
    if (timer->systemTimer == nullptr) return;
    // Waits for a callback that is running, which only posts, so that no tick comes after
    // those already waiting.
    DeleteTimerQueueTimer(nullptr, timer->systemTimer, INVALID_HANDLE_VALUE);
    timer->systemTimer = nullptr;
    if (--runningTimers == 0) timeEndPeriod(kFineClockMs);
}

void ResumeTimer(Timer* timer) {
    if (timer->resuming.exchange(true, std::memory_order_acq_rel)) return;
    // Posted even on the main thread, so that it always follows the pauses before it.
    PostMessageW(timer->sink, kResumeMessage, 0, reinterpret_cast<LPARAM>(timer));
}

void HurryTimer(Timer* timer) {
    // The same message as the timer's own, so that a tick posted by either keeps the other from
    // posting. The message loop takes every message waiting, input and painting too, before the
    // program takes the tick. Whether the timer runs is the main thread's to tell, there.
    if (!timer->pending.exchange(true, std::memory_order_acq_rel)) {
        PostMessageW(timer->sink, kTickMessage, kHurried, reinterpret_cast<LPARAM>(timer));
    }
}
