// For tests only: taking events from the main thread's queue with a deadline, so that a test
// that expects an event cannot hang when none comes, and running the window system without
// taking any; each system's window layer implements it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gadgets.h"
#include "platform/testing/wait_until.h"

// Like WaitEvent, but gives up after ms milliseconds and returns 0 then. The taken event is
// the current one (EventSource, EventData).
int32_t WaitEventWithin(int32_t ms);

// Takes events, dropping others, until one of this kind (and, unless source is null, from this
// source) comes, and returns kind; returns 0 once ms milliseconds have passed.
int32_t WaitEventOfKind(int32_t kind, int32_t ms, const void* source = nullptr);

// Lets the window system deliver what it has and drops every event that is waiting.
void DropEvents();

// Lets the window system run for ms milliseconds, its timers and messages handled, without
// taking any event.
void RunSystemFor(int32_t ms);

// Lets the window system run until done() is true or ms milliseconds have passed; returns
// done()'s last value, so false means the deadline passed first.
template <typename Predicate>
bool RunSystemUntil(Predicate done, int32_t ms) {
    return WaitUntil(
        [&] {
            if (done()) return true;
            RunSystemFor(10);
            return false;
        },
        ms);
}

// Makes timer count on from ticks, as if that many had passed.
void SetTimerTicks(Timer* timer, int32_t ticks);
