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

// Every place is in one of these three, by number. Those whose thread has not looked yet hold up
// everyone behind them until their thread looks, or until one behind them has waited
// kAcceptOrderHoldMs and looks for it.
std::map<uint64_t, Place*> unlooked GUARDED_BY(acceptOrderMutex);
// The prompt ones, and the late ones whose first lines have come: until queued, they hold up their
// sender's connections behind them, and other senders' for a moment at most, since the order
// across senders is only what their threads happened to make it, and such a thread may be slow
// to run when thousands of connections are busy. Also by sender.
std::set<uint64_t> withLines GUARDED_BY(acceptOrderMutex);
std::map<int32_t, std::set<uint64_t>> withLinesBySender GUARDED_BY(acceptOrderMutex);
// Late ones still without a line, by sender: they hold up their sender's connections behind them
// for a moment at most. Only a sender's own connections have an order that its lines must keep,
// so another sender's connection never waits for them.
std::map<int32_t, std::map<uint64_t, Place*>> lineless GUARDED_BY(acceptOrderMutex);

// The places whose threads wait for their turn, by number, and by sender. Only the first of them
// is woken when the line changes, unless a place with lines leaves, which wakes the first of its
// sender's waiting behind it too: whatever holds the first up holds up the ones behind it too,
// but for its own sender's places, and it wakes the next one as it goes; a waiting place held by
// its own sender's lineless ones wakes the next one as it waits on; anything else that holds a
// place holds it for a moment only, and the place wakes by itself then.
std::map<uint64_t, Place*> waiting GUARDED_BY(acceptOrderMutex);
std::map<int32_t, std::map<uint64_t, Place*>> waitingBySender GUARDED_BY(acceptOrderMutex);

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

bool AnyBefore(const std::map<uint64_t, Place*>& places, uint64_t number) {
    return !places.empty() && places.begin()->first < number;
}

// Wakes the first of the place's sender's waiting places behind it, if any.
void WakeSenderWaitingAfter(const Place& place) REQUIRES(acceptOrderMutex) {
    const auto sender = waitingBySender.find(place.sender);
    if (sender == waitingBySender.end()) return;
    const auto next = sender->second.upper_bound(place.number);
    if (next != sender->second.end()) SignalCondition(next->second->turn);
}

void AddWithLines(const Place& place) REQUIRES(acceptOrderMutex) {
    withLines.insert(place.number);
    withLinesBySender[place.sender].insert(place.number);
}

void RemoveWithLines(const Place& place) REQUIRES(acceptOrderMutex) {
    if (withLines.erase(place.number) == 0) return;
    const auto sender = withLinesBySender.find(place.sender);
    sender->second.erase(place.number);
    if (sender->second.empty()) withLinesBySender.erase(sender);
}

// Whether a place of the same sender with lines lies before place.
bool OwnWithLinesBefore(const Place& place) REQUIRES(acceptOrderMutex) {
    const auto sender = withLinesBySender.find(place.sender);
    return sender != withLinesBySender.end() && *sender->second.begin() < place.number;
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

// Takes the place out of the line altogether. The place is gone on return.
void Forget(const Place& place) REQUIRES(acceptOrderMutex) {
    unlooked.erase(place.number);
    RemoveWithLines(place);
    RemoveLineless(place);
    places.erase(place.socket);
}

// What holds a waiting place up.
enum class Hold {
    kNothing,
    kEveryone,  // Something that holds up every place behind it, or another sender's, for a moment.
    kOwnLines,  // A connection of its own sender with lines.
    kOwnSender,  // Only a lineless connection of its own sender, for a moment.
};

// Looks, for their slow threads, at the sockets before number whose threads have not looked
// yet, as each thread would: one whose line has ended is prompt, any other one is lineless
// from now on. Its thread takes nothing from its socket and does not close it before it has
// told its own look, which it cannot do meanwhile.
void LookForSlowThreads(uint64_t number) REQUIRES(acceptOrderMutex) {
    const uint32_t now = MilliSecs();
    while (AnyBefore(unlooked, number)) {
        Place& place = *unlooked.begin()->second;
        unlooked.erase(unlooked.begin());
        if (SocketLineWaiting(place.socket, kFirstLookBytes)) {
            AddWithLines(place);
        } else {
            place.lookedAt = now;
            place.watched = true;
            AddLineless(place);
        }
    }
}

// What holds up the place, waiting since `since`. It drops the lineless places of its sender
// ahead of it that have held it up for kAcceptOrderHoldMs, unless their line has come meanwhile,
// and sets timeoutMs to how long until it is to look again (-1: no limit). Sockets ahead whose
// threads have not looked yet it looks at itself once it has waited kAcceptOrderHoldMs.
Hold HeldUp(const Place& place, uint32_t since, int32_t& timeoutMs) REQUIRES(acceptOrderMutex) {
    timeoutMs = -1;
    const uint32_t now = MilliSecs();
    const uint32_t waited = now - since;
    const bool momentLeft = waited < static_cast<uint32_t>(kAcceptOrderHoldMs);
    if (AnyBefore(unlooked, place.number)) {
        // Their threads may be slow to run at all when thousands of connections are busy:
        // after a moment this one looks for them.
        if (momentLeft) {
            timeoutMs = static_cast<int32_t>(static_cast<uint32_t>(kAcceptOrderHoldMs) - waited);
            return Hold::kEveryone;
        }
        LookForSlowThreads(place.number);
    }
    if (OwnWithLinesBefore(place)) return Hold::kOwnLines;
    if (AnyBefore(withLines, place.number) && momentLeft) {
        timeoutMs = static_cast<int32_t>(static_cast<uint32_t>(kAcceptOrderHoldMs) - waited);
        return Hold::kEveryone;
    }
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
            AddWithLines(*first);
            return Hold::kOwnLines;
        }
        Forget(*first);
    }
    return Hold::kNothing;
}

}  // namespace

void JoinAcceptOrder(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const uint64_t number = accepted++;
    Place& place = places[socket] = Place{socket, number, SocketRemoteIp(socket)};
    unlooked[number] = &place;
    UnlockMutex(acceptOrderMutex);
}

void ReportFirstLook(const Socket* socket, bool lineEnded) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end()) {
        Place& place = found->second;
        if (unlooked.erase(place.number) != 0) {
            if (lineEnded) {
                AddWithLines(place);
            } else {
                place.lookedAt = MilliSecs();
                place.watched = true;
                AddLineless(place);
                WakeFirstWaiting();
            }
        } else if (lineEnded && RemoveLineless(place)) {
            // Looked at for this thread and found without a line, which has come since.
            place.watched = false;
            AddWithLines(place);
        }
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
            AddWithLines(place);
        }
    }
    UnlockMutex(acceptOrderMutex);
}

void WaitAcceptTurn(const Socket* socket) {
    LockMutex(acceptOrderMutex);
    const auto found = places.find(socket);
    if (found != places.end()) {
        Place& place = found->second;
        if (RemoveLineless(place)) AddWithLines(place);
        const uint32_t since = MilliSecs();
        int32_t timeoutMs = -1;
        Hold hold = HeldUp(place, since, timeoutMs);
        if (hold != Hold::kNothing) {
            place.turn = CreateCondition();
            waiting[place.number] = &place;
            waitingBySender[place.sender][place.number] = &place;
            do {
                // What holds this one up alone need not hold up those behind it.
                if (hold == Hold::kOwnSender) WakeWaitingAfter(place.number);
                WaitCondition(place.turn, acceptOrderMutex, timeoutMs);
                hold = HeldUp(place, since, timeoutMs);
            } while (hold != Hold::kNothing);
            waiting.erase(place.number);
            const auto sender = waitingBySender.find(place.sender);
            sender->second.erase(place.number);
            if (sender->second.empty()) waitingBySender.erase(sender);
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
        const Place leaving = found->second;
        Forget(found->second);
        WakeFirstWaiting();
        WakeSenderWaitingAfter(leaving);
    }
    UnlockMutex(acceptOrderMutex);
}

size_t AcceptOrderLength() {
    LockMutex(acceptOrderMutex);
    const size_t length = places.size();
    UnlockMutex(acceptOrderMutex);
    return length;
}
