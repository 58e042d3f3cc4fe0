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
    uint64_t number = 0;        // Accept order.
    bool prompt = false;        // A line had ended at the first look.
    uint32_t lookedAt = 0;      // When the first look found no line.
    Condition* turn = nullptr;  // Set while the socket's thread waits for its turn.
};

std::unordered_map<const Socket*, Place> places GUARDED_BY(acceptOrderMutex);
uint64_t accepted GUARDED_BY(acceptOrderMutex) = 0;

// Every place is in one of these three, by number. Those whose thread has not looked yet and the
// prompt ones hold up everyone behind them.
std::set<uint64_t> holding GUARDED_BY(acceptOrderMutex);
// Late ones whose first lines have come: they hold up the prompt ones behind them.
std::set<uint64_t> lateWithLines GUARDED_BY(acceptOrderMutex);
// Late ones still without a line: they hold up a prompt one behind them for a moment at most.
std::map<uint64_t, Place*> lineless GUARDED_BY(acceptOrderMutex);

// The places whose threads wait for their turn, by number. Only the first of them is woken when
// the line changes: whatever holds it up holds up the ones behind it too, and it wakes the next
// one as it goes.
std::map<uint64_t, Place*> waiting GUARDED_BY(acceptOrderMutex);

void WakeFirstWaiting() REQUIRES(acceptOrderMutex) {
    if (!waiting.empty()) SignalCondition(waiting.begin()->second->turn);
}

bool AnyBefore(const std::set<uint64_t>& numbers, uint64_t number) {
    return !numbers.empty() && *numbers.begin() < number;
}

// Whether the place, waiting since `since`, must wait on. It drops the lineless places ahead of a
// prompt one that have held it up for kAcceptOrderHoldMs, and sets timeoutMs to how long until
// the next of them may be dropped (-1: no limit).
bool HeldUp(const Place& place, uint32_t since, int32_t& timeoutMs) REQUIRES(acceptOrderMutex) {
    timeoutMs = -1;
    if (AnyBefore(holding, place.number)) return true;
    if (!place.prompt) return false;
    if (AnyBefore(lateWithLines, place.number)) return true;
    const uint32_t now = MilliSecs();
    while (!lineless.empty() && lineless.begin()->first < place.number) {
        const Place* ahead = lineless.begin()->second;
        const uint32_t held = std::min(now - ahead->lookedAt, now - since);
        if (held < static_cast<uint32_t>(kAcceptOrderHoldMs)) {
            timeoutMs = static_cast<int32_t>(static_cast<uint32_t>(kAcceptOrderHoldMs) - held);
            return true;
        }
        lineless.erase(lineless.begin());
        places.erase(ahead->socket);
    }
    return false;
}

}  // namespace

void JoinAcceptOrder(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const uint64_t number = accepted++;
    places[socket] = Place{socket, number};
    holding.insert(number);
    UnlockMutex(acceptOrderMutex);
}

void ReportFirstLook(const Socket* socket, bool lineEnded) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end() && !lineEnded) {
        Place& place = found->second;
        place.lookedAt = MilliSecs();
        holding.erase(place.number);
        lineless[place.number] = &place;
        WakeFirstWaiting();
    } else if (found != places.end()) {
        found->second.prompt = true;
    }
    UnlockMutex(acceptOrderMutex);
}

void WaitAcceptTurn(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end()) {
        Place& place = found->second;
        if (lineless.erase(place.number) != 0) lateWithLines.insert(place.number);
        const uint32_t since = MilliSecs();
        int32_t timeoutMs = -1;
        if (HeldUp(place, since, timeoutMs)) {
            place.turn = CreateCondition();
            waiting[place.number] = &place;
            do {
                WaitCondition(place.turn, acceptOrderMutex, timeoutMs);
            } while (HeldUp(place, since, timeoutMs));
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
        lineless.erase(number);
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
