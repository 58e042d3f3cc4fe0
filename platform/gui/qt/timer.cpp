// The timer that raises TimerTick events.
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

}  // namespace

Timer* CreateTimer(int32_t rate) {
    if (rate <= 0 || 1000 / rate == 0) return nullptr;
    auto timer = std::make_unique<Timer>();
    Timer* kept = timer.get();
    kept->timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&kept->timer, &QTimer::timeout, [kept] {
        kept->ticks = NextTickCount(kept->ticks);
        RaiseEvent(TimerTick, kept, kept->ticks);
    });
    kept->timer.start(1000 / rate);
    return KeepTimer(std::move(timer));
}
