#include "receiver/incoming.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

#include "receiver/quit_flag.h"

Mutex* incomingMutex = nullptr;

namespace {

// The records not yet shown, oldest first.
IncomingList incomingList GUARDED_BY(incomingMutex);
// Sum of IncomingCost over the records in incomingList, and how many lines they hold.
int64_t incomingCost GUARDED_BY(incomingMutex) = 0;
size_t incomingLines GUARDED_BY(incomingMutex) = 0;

// Shown records given back, emptied, whose room the next records added take over.
IncomingList spareList GUARDED_BY(incomingMutex);
int64_t spareRoom GUARDED_BY(incomingMutex) = 0;  // Their summed IncomingRoom.

// Whether the last drain left the queue empty, so that the next producer calls the resume wake.
bool drainedEmpty GUARDED_BY(incomingMutex) = true;
// Whether a producer has called the hurry wake since the last drain.
bool hurried GUARDED_BY(incomingMutex) = false;
IncomingWakes incomingWakes GUARDED_BY(incomingMutex);

// A producer waiting in line for room, with its record ready to go in.
struct RoomWaiter {
    Condition* wake;        // What it sleeps on.
    IncomingList* record;   // Its record, in a list of its own.
    int64_t cost;           // The record's IncomingCost.
    size_t lines;           // The record's lines.
    bool admitted = false;  // Set once its record is in the queue.
};

// The producers waiting for room, first come first.
std::deque<RoomWaiter*> roomWaiters GUARDED_BY(incomingMutex);

// Whether records of this cost may join the queue now. The caller holds incomingMutex.
bool Fits(int64_t cost) REQUIRES(incomingMutex) {
    return incomingCost == 0 || incomingCost + cost <= kIncomingBudget;
}

// Links a record in at the tail of the queue. The caller holds incomingMutex.
void Link(IncomingList& record, int64_t cost, size_t lines) REQUIRES(incomingMutex) {
    incomingCost += cost;
    incomingLines += lines;
    incomingList.splice(incomingList.end(), record);
}

// Lets in the producers at the head of the line whose records fit, in their order: links each
// one's record in for it and wakes it, so that none of them waits for the one before it to be
// scheduled. Then wakes the first one left waiting, if any, to look at the room itself (and
// hurry the main thread, or read the quit flag). The caller holds incomingMutex.
void AdmitWaiters() REQUIRES(incomingMutex) {
    while (!roomWaiters.empty() && Fits(roomWaiters.front()->cost)) {
        RoomWaiter* const waiter = roomWaiters.front();
        roomWaiters.pop_front();
        Link(*waiter->record, waiter->cost, waiter->lines);
        waiter->admitted = true;
        SignalCondition(waiter->wake);
    }
    if (!roomWaiters.empty()) SignalCondition(roomWaiters.front()->wake);
}

// Waits in line until the record is let in, or the quit flag is found set. The caller holds
// incomingMutex, and holds it again on return. Returns whether the record went in; if not, it
// is still in record.
bool WaitInLine(IncomingList& record, int64_t cost, size_t lines) REQUIRES(incomingMutex) {
    RoomWaiter waiter{CreateCondition(), &record, cost, lines};
    roomWaiters.push_back(&waiter);
    for (;;) {
        // Only the first in line wakes by itself, by its time-out; the others sleep until a
        // drain lets them in or they come first.
        if (waiter.admitted) break;
        const bool first = roomWaiters.front() == &waiter;
        if (first && Fits(cost)) {
            AdmitWaiters();
            break;
        }
        if (first && !hurried && incomingWakes.hurry != nullptr) {
            // The queue is full: the main thread is to drain it now. Called outside the lock,
            // then the room is looked at again.
            hurried = true;
            const IncomingWake hurry = incomingWakes.hurry;
            UnlockMutex(incomingMutex);
            hurry();
            LockMutex(incomingMutex);
            continue;
        }
        WaitCondition(waiter.wake, incomingMutex, first ? kRoomWaitMs : -1);
        if (waiter.admitted || roomWaiters.front() != &waiter || Fits(cost)) continue;
        // Read the flag outside our lock, since no thread holds two mutexes. A drain may let
        // this record in meanwhile, which the loop then finds.
        UnlockMutex(incomingMutex);
        const bool quit = QuitFlag(0) != 0;
        LockMutex(incomingMutex);
        if (quit && !waiter.admitted) {
            // Still first in line, since only this waiter leaves it other than by going in. The
            // news goes on to the next one, which looks at the flag in its turn.
            roomWaiters.pop_front();
            if (!roomWaiters.empty()) SignalCondition(roomWaiters.front()->wake);
            break;
        }
    }
    FreeCondition(waiter.wake);
    return waiter.admitted;
}

// Records have just joined the queue. Returns the wake that the caller is to call once it has
// let go of the lock, or null. The caller holds incomingMutex.
IncomingWake Joined() REQUIRES(incomingMutex) {
    if (!drainedEmpty) return nullptr;
    drainedEmpty = false;
    return incomingWakes.resume;
}

}  // namespace

void CreateIncoming() { incomingMutex = CreateMutex(); }

void SetIncomingWakes(IncomingWakes wakes) {
    LockMutex(incomingMutex);
    incomingWakes = wakes;
    UnlockMutex(incomingMutex);
}

void AddIncoming(Incoming& record) {
    // The empty lines go first: they have no characters, so only their ends are dropped.
    record.ends.erase(std::unique(record.ends.begin(), record.ends.end()), record.ends.end());
    if (!record.ends.empty() && record.ends.front() == 0) record.ends.erase(record.ends.begin());
    const size_t lines = record.ends.size();
    const int64_t cost = IncomingCost(record.text.size(), lines);

    if (lines == 0) {
        record.text.clear();
        record.ends.clear();
        return;
    }

    // The record goes into a list of its own here, so that under the lock it is only linked in:
    // a shown one given back if there is one, whose emptied text and ends go to the producer in
    // exchange, with their room, for its next look.
    IncomingList joining;
    LockMutex(incomingMutex);
    if (!spareList.empty()) {
        spareRoom -= IncomingRoom(spareList.front());
        joining.splice(joining.end(), spareList, spareList.begin());
    }
    UnlockMutex(incomingMutex);
    if (joining.empty()) joining.emplace_back();
    Incoming& joined = joining.front();
    joined.ip = record.ip;
    joined.text.swap(record.text);
    joined.ends.swap(record.ends);

    IncomingWake wake = nullptr;
    LockMutex(incomingMutex);
    bool linked = false;
    if (roomWaiters.empty() && Fits(cost)) {
        Link(joining, cost, lines);
        linked = true;
    } else {
        linked = WaitInLine(joining, cost, lines);
    }
    if (linked) wake = Joined();
    UnlockMutex(incomingMutex);
    // A record dropped at quit is freed here, with joining, outside the lock.
    if (wake != nullptr) wake();
}

size_t TakeIncoming(int64_t maxChars, IncomingList& taken) {
    LockMutex(incomingMutex);
    size_t lines = 0;
    int64_t chars = 0;
    int64_t cost = 0;
    auto end = incomingList.begin();
    while (end != incomingList.end() && chars < maxChars) {
        chars += static_cast<int64_t>(end->text.size());
        lines += end->ends.size();
        cost += IncomingCost(end->text.size(), end->ends.size());
        ++end;
    }
    if (end == incomingList.end()) {
        taken.splice(taken.end(), incomingList);  // The whole queue, without counting it again.
    } else {
        taken.splice(taken.end(), incomingList, incomingList.begin(), end);
    }
    incomingCost -= cost;
    incomingLines -= lines;
    // The room made goes to the producers waiting for it at once. What they bring in is this
    // thread's to take at its next drain, so no wake is called for it.
    if (lines > 0) AdmitWaiters();
    drainedEmpty = incomingList.empty();
    hurried = false;
    UnlockMutex(incomingMutex);
    return lines;
}

int64_t IncomingRoom(const Incoming& record) {
    return static_cast<int64_t>(sizeof(Incoming) + record.text.capacity() +
                                record.ends.capacity() * sizeof(uint32_t));
}

void ReturnIncoming(IncomingList& shown) {
    // Only records of a look's usual size are kept, so that no one spare holds much.
    IncomingList kept;
    int64_t keptRoom = 0;
    for (auto record = shown.begin(); record != shown.end() && keptRoom < kSpareRoom;) {
        const auto next = std::next(record);
        if (record->text.capacity() <= kSpareBytes &&
            record->ends.capacity() <= kSpareBytes / sizeof(uint32_t)) {
            record->text.clear();
            record->ends.clear();
            keptRoom += IncomingRoom(*record);
            kept.splice(kept.end(), shown, record);
        }
        record = next;
    }
    LockMutex(incomingMutex);
    auto keptEnd = kept.begin();
    for (; keptEnd != kept.end() && spareRoom + IncomingRoom(*keptEnd) <= kSpareRoom; ++keptEnd) {
        spareRoom += IncomingRoom(*keptEnd);
    }
    spareList.splice(spareList.end(), kept, kept.begin(), keptEnd);
    UnlockMutex(incomingMutex);
    // What is not kept is freed outside the lock: the rest of shown here, the rest of kept on
    // return.
    shown.clear();
}

void FreeSpareIncoming() {
    IncomingList spares;
    LockMutex(incomingMutex);
    spares.swap(spareList);
    spareRoom = 0;
    UnlockMutex(incomingMutex);
}

IncomingLoad IncomingLoadNow() {
    LockMutex(incomingMutex);
    const IncomingLoad load{incomingList.size(), incomingLines,    incomingCost,
                            roomWaiters.size(),  spareList.size(), spareRoom};
    UnlockMutex(incomingMutex);
    return load;
}
