/*
 * Waits on the platform's event queue with time limits, for tests. WaitEventWithin takes one event
 * or gives 0; WaitEventOfKind takes and discards events until one of the kind and source comes;
 * DropEvents empties the queue; RunSystemFor dispatches window messages for a while without taking
 * events. A negative time counts as 0.
 */
#include "platform/gui/testing/event_wait.h"

#include "platform/gui/events.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_pump.h"
#include "platform/gui/win32/windows_api.h"

int32_t WaitEventWithin(int32_t ms) {
    // Blocks only when nothing is waiting already.
    if (WaitingEvents() == 0) AwaitEvent(static_cast<uint32_t>(ms < 0 ? 0 : ms));
    return WaitingEvents() > 0 ? WaitEvent() : 0;
}

int32_t WaitEventOfKind(int32_t kind, int32_t ms, const void* source) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms < 0 ? 0 : ms);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return 0;
        // Each pass waits only for the time left, so the whole call ends within ms; events of
        // other kinds or sources are lost.
        const int32_t id = WaitEventWithin(static_cast<int32_t>(deadline - now));
        if (id == kind && (!source || EventSource() == source)) return id;
    }
}

void DropEvents() {
    while (WaitEventWithin(0) != 0) {
    }
}

void RunSystemFor(int32_t ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms < 0 ? 0 : ms);
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // MWMO_INPUTAVAILABLE also returns for input already seen but not yet removed, so the next
        // pass dispatches it at once.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

void SetTimerTicks(Timer* timer, int32_t ticks) { timer->ticks = ticks; }
