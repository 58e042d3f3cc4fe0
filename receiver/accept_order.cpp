#include "receiver/accept_order.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/clock.h"

// Made during static initialisation, as the listener's registry mutex is.
Mutex* acceptOrderMutex = CreateMutex();

namespace {

struct Place {
    const Socket* socket = nullptr;
    uint64_t number = 0;    // Accept order.
    int32_t sender = 0;     // The peer's address.
    uint32_t lookedAt = 0;  // When the first look found no line.
    // After a first look that found no line, until the thread tells that bytes have come: the
    // thread takes nothing from the socket and does not close it, so others may look at it.
    bool watched = false;
    Condition* turn = nullptr;  // Set while the socket's thread waits for its turn.
};

std::unordered_map<const Socket*, Place> places GUARDED_BY(acceptOrderMutex);
uint64_t accepted GUARDED_BY(acceptOrderMutex) = 0;

// Every place is in one of these three, by number. Those whose thread has not looked yet and the
// prompt ones hold up everyone behind them.
std::set<uint64_t> holding GUARDED_BY(acceptOrderMutex);
// Late ones whose first lines have come: they hold up everyone behind them until queued.
std::set<uint64_t> lateWithLines GUARDED_BY(acceptOrderMutex);
// Late ones still without a line, by sender: they hold up their sender's connections behind them
// for a moment at most. Only a sender's own connections have an order that its lines must keep,
// so another sender's connection never waits for them.
std::map<int32_t, std::map<uint64_t, Place*>> lineless GUARDED_BY(acceptOrderMutex);

// The places whose threads wait for their turn, by number. Only the first of them is woken when
// the line changes: whatever holds it up holds up the ones behind it too, unless it is held only
// by its own sender's lineless ones, in which case it wakes the next one as it waits on; and it
// wakes the next one as it goes.
std::map<uint64_t, Place*> waiting GUARDED_BY(acceptOrderMutex);

void WakeFirstWaiting() REQUIRES(acceptOrderMutex) {
    if (!waiting.empty()) SignalCondition(waiting.begin()->second->turn);
}

void WakeWaitingAfter(uint64_t number) REQUIRES(acceptOrderMutex) {
    const auto next = waiting.upper_bound(number);
    if (next != waiting.end()) SignalCondition(next->second->turn);
}

bool AnyBefore(const std::set<uint64_t>& numbers, uint64_t number) {
    return !numbers.empty() && *numbers.begin() < number;
}

void AddLineless(Place& place) REQUIRES(acceptOrderMutex) {
    lineless[place.sender][place.number] = &place;
}

// Returns whether the place was lineless.
bool RemoveLineless(const Place& place) REQUIRES(acceptOrderMutex) {
    const auto sender = lineless.find(place.sender);
    if (sender == lineless.end() || sender->second.erase(place.number) == 0) return false;
    if (sender->second.empty()) lineless.erase(sender);
    return true;
}

// What holds a waiting place up.
enum class Hold {
    kNothing,
    kEveryone,   // Something that holds up every place behind it.
    kOwnSender,  // Only a lineless connection of its own sender, for a moment.
};

// What holds up the place, waiting since `since`. It drops the lineless places of its sender
// ahead of it that have held it up for kAcceptOrderHoldMs, unless their line has come meanwhile,
// and sets timeoutMs to how long until the next of them may be dropped (-1: no limit).
Hold HeldUp(const Place& place, uint32_t since, int32_t& timeoutMs) REQUIRES(acceptOrderMutex) {
    timeoutMs = -1;
    if (AnyBefore(holding, place.number)) return Hold::kEveryone;
    if (AnyBefore(lateWithLines, place.number)) return Hold::kEveryone;
    const uint32_t now = MilliSecs();
    for (;;) {
        // Each sender's map is dropped once empty.
        const auto sender = lineless.find(place.sender);
        if (sender == lineless.end() || sender->second.begin()->first >= place.number) break;
        Place* first = sender->second.begin()->second;
        const uint32_t held = std::min(now - first->lookedAt, now - since);
        if (held < static_cast<uint32_t>(kAcceptOrderHoldMs)) {
            timeoutMs = static_cast<int32_t>(static_cast<uint32_t>(kAcceptOrderHoldMs) - held);
            return Hold::kOwnSender;
        }
        RemoveLineless(*first);
        if (first->watched && SocketLineWaiting(first->socket, kFirstLookBytes)) {
            // Its line has come, and only its thread is slow to take it.
            lateWithLines.insert(first->number);
            return Hold::kEveryone;
        }
        places.erase(first->socket);
    }
    return Hold::kNothing;
}

}  // namespace

void JoinAcceptOrder(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const uint64_t number = accepted++;
    places[socket] = Place{socket, number, SocketRemoteIp(socket)};
    holding.insert(number);
    UnlockMutex(acceptOrderMutex);
}

void ReportFirstLook(const Socket* socket, bool lineEnded) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end() && !lineEnded) {
        Place& place = found->second;
        place.lookedAt = MilliSecs();
        place.watched = true;
        holding.erase(place.number);
        AddLineless(place);
        WakeFirstWaiting();
    }
    UnlockMutex(acceptOrderMutex);
}

void ReportBytesCame(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end() && found->second.watched) {
        Place& place = found->second;
        place.watched = false;
        if (SocketLineWaiting(socket, kFirstLookBytes) && RemoveLineless(place)) {
            lateWithLines.insert(place.number);
        }
    }
    UnlockMutex(acceptOrderMutex);
}

void WaitAcceptTurn(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end()) {
        Place& place = found->second;
        if (RemoveLineless(place)) lateWithLines.insert(place.number);
        const uint32_t since = MilliSecs();
        int32_t timeoutMs = -1;
        Hold hold = HeldUp(place, since, timeoutMs);
        if (hold != Hold::kNothing) {
            place.turn = CreateCondition();
            waiting[place.number] = &place;
            do {
                // What holds this one up alone need not hold up those behind it.
                if (hold == Hold::kOwnSender) WakeWaitingAfter(place.number);
                WaitCondition(place.turn, acceptOrderMutex, timeoutMs);
                hold = HeldUp(place, since, timeoutMs);
            } while (hold != Hold::kNothing);
            waiting.erase(place.number);
            FreeCondition(place.turn);
            place.turn = nullptr;
            WakeFirstWaiting();
        }
    }
    UnlockMutex(acceptOrderMutex);
}

void LeaveAcceptOrder(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end()) {
        const uint64_t number = found->second.number;
        holding.erase(number);
        lateWithLines.erase(number);
        RemoveLineless(found->second);
        places.erase(found);
        WakeFirstWaiting();
    }
    UnlockMutex(acceptOrderMutex);
}

size_t AcceptOrderLength() {
    LockMutex(acceptOrderMutex);
    const size_t length = places.size();
    UnlockMutex(acceptOrderMutex);
    return length;
}
