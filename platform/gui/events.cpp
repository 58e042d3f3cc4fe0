// The main thread's event queue and the wait for the next event, the same for every system; the
// system's own wait is HandleSystemMessages (system_messages.h).
#include "platform/gui/events.h"

#include "platform/gui/event_queue.h"
#include "platform/gui/raise_event.h"
#include "platform/gui/system_messages.h"

namespace {

// The main thread's queue and the event it took last; only the main thread touches them.
EventQueue mainQueue;
Event current;

}  // namespace

void RaiseEvent(int32_t id, const void* source, int32_t data) {
    mainQueue.Post({id, source, data});
}

size_t WaitingEvents() { return mainQueue.Size(); }

int32_t WaitEvent() {
    std::optional<Event> next;
    while (!(next = mainQueue.Take())) HandleSystemMessages();
    current = *next;
    return current.id;
}

const void* EventSource() { return current.source; }

int32_t EventData() { return current.data; }
