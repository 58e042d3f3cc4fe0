#include "receiver/incoming.h"

#include <deque>
#include <utility>

#include "receiver/quit_flag.h"

Mutex* incomingMutex = nullptr;

namespace {

// The records not yet shown, oldest first.
std::deque<Incoming> incomingList GUARDED_BY(incomingMutex);
// Sum of IncomingCost over the records in incomingList.
int64_t incomingCost GUARDED_BY(incomingMutex) = 0;

// Whether the last drain left the queue empty, so that the next producer calls incomingWake.
bool drainedEmpty GUARDED_BY(incomingMutex) = true;
IncomingWake incomingWake GUARDED_BY(incomingMutex) = nullptr;

// The producers waiting for room, first come first, each by the condition it sleeps on.
std::deque<Condition*> roomWaiters GUARDED_BY(incomingMutex);

// Whether records of this cost may join the queue now. The caller holds incomingMutex.
bool Fits(int64_t cost) REQUIRES(incomingMutex) {
    return incomingCost == 0 || incomingCost + cost <= kIncomingBudget;
}

// Wakes the first waiting producer, if any. The caller holds incomingMutex.
void WakeFirstWaiter() REQUIRES(incomingMutex) {
    if (!roomWaiters.empty()) SignalCondition(roomWaiters.front());
}

// Waits in line until records of this cost fit. The caller holds incomingMutex, and holds it
// again on return. Returns false when the quit flag was found set instead.
bool WaitForRoom(int64_t cost) REQUIRES(incomingMutex) {
    if (roomWaiters.empty() && Fits(cost)) return true;
    Condition* const wake = CreateCondition();
    roomWaiters.push_back(wake);
    bool admitted = false;
    for (;;) {
        // Only the first in line is ever woken, by a drain, by its own time-out, or by the one
        // before it as that one leaves; the others sleep until their turn comes.
        const bool first = roomWaiters.front() == wake;
        if (first && Fits(cost)) {
            admitted = true;
            break;
        }
        WaitCondition(wake, incomingMutex, first ? kRoomWaitMs : -1);
        if (roomWaiters.front() != wake || Fits(cost)) continue;
        // Read the flag outside our lock, since no thread holds two mutexes. Nobody but this
        // waiter takes it off the head of the line meanwhile.
        UnlockMutex(incomingMutex);
        const bool quit = QuitFlag(0) != 0;
        LockMutex(incomingMutex);
        if (quit) break;
    }
    roomWaiters.pop_front();
    // Whether there is room for the next one too, or the flag is set, it is the next one's turn
    // to look.
    WakeFirstWaiter();
    FreeCondition(wake);
    return admitted;
}

// Records have just joined the queue. Returns the wake that the caller is to call once it has
// let go of the lock, or null. The caller holds incomingMutex.
IncomingWake Joined() REQUIRES(incomingMutex) {
    if (!drainedEmpty) return nullptr;
    drainedEmpty = false;
    return incomingWake;
}

}  // namespace

void CreateIncoming() { incomingMutex = CreateMutex(); }

void SetIncomingWake(IncomingWake wake) {
    LockMutex(incomingMutex);
    incomingWake = wake;
    UnlockMutex(incomingMutex);
}

void AddIncoming(int32_t ip, Text message) {
    Incoming record;
    record.ip = ip;
    record.message = std::move(message);
    const int64_t cost = IncomingCost(record.message.size());

    IncomingWake wake = nullptr;
    LockMutex(incomingMutex);
    if (WaitForRoom(cost)) {
        incomingCost += cost;
        incomingList.push_back(std::move(record));
        wake = Joined();
    }
    UnlockMutex(incomingMutex);
    if (wake != nullptr) wake();
}

void AddIncomingBatch(int32_t ip, std::vector<Text>& messages) {
    int64_t cost = 0;
    for (const Text& message : messages) {
        if (!message.empty()) cost += IncomingCost(message.size());
    }
    if (cost > 0) {
        IncomingWake wake = nullptr;
        LockMutex(incomingMutex);
        if (WaitForRoom(cost)) {
            incomingCost += cost;
            for (Text& message : messages) {
                if (!message.empty()) incomingList.push_back(Incoming{ip, std::move(message)});
            }
            wake = Joined();
        }
        UnlockMutex(incomingMutex);
        if (wake != nullptr) wake();
    }
    messages.clear();
}

size_t TakeIncoming(int64_t maxChars, const std::function<void(Incoming& record)>& take) {
    LockMutex(incomingMutex);
    size_t taken = 0;
    int64_t chars = 0;
    while (!incomingList.empty() && chars < maxChars) {
        Incoming& record = incomingList.front();
        chars += static_cast<int64_t>(record.message.size());
        incomingCost -= IncomingCost(record.message.size());
        take(record);
        incomingList.pop_front();
        ++taken;
    }
    if (taken > 0) WakeFirstWaiter();
    drainedEmpty = incomingList.empty();
    UnlockMutex(incomingMutex);
    return taken;
}

IncomingLoad IncomingLoadNow() {
    LockMutex(incomingMutex);
    const IncomingLoad load{incomingList.size(), incomingCost, roomWaiters.size()};
    UnlockMutex(incomingMutex);
    return load;
}
