// The timer that raises TimerTick events.
#include <QMetaObject>
#include <limits>

#include "platform/gui/events.h"
#include "platform/gui/qt/gadget.h"
#include "platform/gui/raise_event.h"

namespace {

// Returns the count after ticks: one more, starting again at 1 after the largest 32-bit count
// (some 248 days at 100 ticks a second), so that the count never overflows and stays positive.
int32_t NextTickCount(int32_t ticks) {
    return ticks == std::numeric_limits<int32_t>::max() ? 1 : ticks + 1;
}

void Tick(Timer* timer) {
    timer->ticks = NextTickCount(timer->ticks);
    RaiseEvent(TimerTick, timer, timer->ticks);
}

}  // namespace

Timer* CreateTimer(int32_t rate) {
    if (rate <= 0 || 1000 / rate == 0) return nullptr;
    auto timer = std::make_unique<Timer>();
    Timer* kept = timer.get();
    kept->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&kept->timer, &QTimer::timeout, [kept] { Tick(kept); });
    kept->periodMs = 1000 / rate;
    kept->timer.start(kept->periodMs);
    return KeepTimer(std::move(timer));
}

void PauseTimer(Timer* timer) { timer->timer.stop(); }

void ResumeTimer(Timer* timer) {
    if (timer->resuming.exchange(true, std::memory_order_acq_rel)) return;
    // Queued even on the main thread, so that it always follows the pauses before it.
    QMetaObject::invokeMethod(
        &timer->timer,
        [timer] {
            timer->resuming.store(false, std::memory_order_release);
            if (timer->timer.isActive()) return;
            timer->timer.start(timer->periodMs);
            Tick(timer);
        },
        Qt::QueuedConnection);
}

void HurryTimer(Timer* timer) {
    if (timer->hurrying.exchange(true, std::memory_order_acq_rel)) return;
    // Posted, so that it comes after the events already posted: the repaint that the last tick
    // asked for, and input. Whether the timer runs is the main thread's to tell, there.
    QMetaObject::invokeMethod(
        &timer->timer,
        [timer] {
            timer->hurrying.store(false, std::memory_order_release);
            if (timer->timer.isActive()) Tick(timer);
        },
        Qt::QueuedConnection);
}
