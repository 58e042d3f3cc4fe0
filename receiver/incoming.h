// The incoming queue: lines received by the connection threads and not yet shown by the main
// thread, oldest first.
//
// A record holds the lines that one look at a connection gave, as bytes (one a character,
// ISO-8859-1) back to back, with where each ends, so that a line costs no record, string or
// allocation of its own on its way. The queue holds records costing at most kIncomingBudget in
// all (a record longer than that still goes into an empty queue). A record costs its characters
// plus kIncomingRecordCost per line, so a flood of very short lines is bounded in memory as well
// as a flood of long ones. A producer whose record does not fit waits, holding no lock, until a
// drain makes room, so a flood slows its senders through TCP flow control instead of growing
// without bound; the first to wait asks the main thread to come at once (IncomingWakes). Once the
// quit flag is set nobody shows the queue any more, and a producer that would wait drops its record
// instead.
//
// Waiting producers get in first come, first served: a producer that finds others waiting waits
// behind them even when its own record would fit, so a long line is never passed for ever by
// short ones. A waiting producer's record waits with it, ready: whoever makes room (a drain, or
// the first in line finding that its own record fits) links in, in their order, the records of
// as many waiting producers as fit, and wakes them, so that a drain lets the line in at once
// instead of one producer after another as each is scheduled. Only the first one left waiting
// also wakes every kRoomWaitMs to look at the quit flag, and hands the news on when it leaves.
//
// incomingMutex is held only to link records in and out: producers build their record before
// they take it, and the drain detaches a batch under it and shows the batch after letting go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/thread.h"

// Received lines and their sender: the lines of one look at a connection.
struct Incoming {
    int32_t ip = 0;    // IPv4 address of the sender, first octet in the top byte; 0 if unknown.
    std::string text;  // The lines' characters back to back, one byte each (ISO-8859-1).
    // Where each line ends in text; a line begins where the one before it ended, the first at 0.
    // Queued lines are never empty and never hold the characters 0, 10 or 13.
    std::vector<uint32_t> ends;
};

// Returns line i of record, 0 for the first.
inline std::string_view IncomingLine(const Incoming& record, size_t i) {
    const uint32_t begin = i == 0 ? 0 : record.ends[i - 1];
    return std::string_view(record.text).substr(begin, record.ends[i] - begin);
}

using IncomingList = std::list<Incoming>;

constexpr int64_t kIncomingBudget = 4'194'304;  // Characters, so 4 MiB of text.
// What the queue charges a line beyond its characters: the most one line's share of a record
// and its bookkeeping takes, in characters, so that short lines are bounded as well as long ones.
constexpr int64_t kIncomingRecordCost = 32;

// What a record of `lines` lines holding `characters` characters in all costs against the budget.
constexpr int64_t IncomingCost(size_t characters, size_t lines) {
    return static_cast<int64_t>(characters) + static_cast<int64_t>(lines) * kIncomingRecordCost;
}

// Shown records that the queue keeps for the producers' next records (ReturnIncoming): each with
// at most kSpareBytes of room for its text and as much for its ends, and as many as hold at most
// kSpareRoom bytes in all (IncomingRoom). A drain returns up to a full queue's worth in a flood,
// which the producers take again before the next: what is kept is memory not freed and taken
// back a drain later. Only half of that is kept, as what an allocator keeps once it is freed
// (Windows' heap does) stays with the process after the flood.
constexpr size_t kSpareBytes = 128 * 1024;
constexpr int64_t kSpareRoom = kIncomingBudget / 2;
// The bytes a record holds: its text's and its ends' room and the record itself.
int64_t IncomingRoom(const Incoming& record);
// How long the first waiting producer sleeps before it looks at the quit flag again.
constexpr int32_t kRoomWaitMs = 50;

// incomingMutex guards the queue's state, which only the functions below reach. It is named here
// so that the lock analysis can check who may hold it.
extern Mutex* incomingMutex;

// Creates incomingMutex. Main thread, once, before any producer starts.
void CreateIncoming();

// Appends record's non-empty lines, in their order, to the tail of the queue as one record,
// waiting for room first when the queue is full (see above): the lines wait as one line of their
// summed cost would, and are dropped together when the quit flag is set while they wait. Takes
// record's text and ends, leaving them empty, with the room of a shown record's when one was
// given back. Any thread but the main thread; never fails.
void AddIncoming(Incoming& record) EXCLUDES(incomingMutex);

// The wake-ups that producers call, outside the lock, so that the main thread comes for what
// waits: each at most once from one drain to the next, however many records and producers come
// meanwhile. Null for none.
using IncomingWake = void (*)();
struct IncomingWakes {
    // When a producer puts records into a queue that the last drain left empty: the main thread
    // may have stopped looking and is to come back for them.
    IncomingWake resume = nullptr;
    // When the first producer in line finds the queue too full for its record: the senders are
    // ahead, and the next drain is to come without waiting for the main thread's next period.
    IncomingWake hurry = nullptr;
};
// Main thread.
void SetIncomingWakes(IncomingWakes wakes) EXCLUDES(incomingMutex);

// The drain: detaches the oldest records from the queue and appends them to taken, oldest
// first, until the queue is empty or the records taken hold maxChars characters or more (so at
// least one record when any waits); then lets the producers waiting for room go on. Holds
// incomingMutex only to unlink them: what is taken no longer counts against the budget, and the
// caller shows it after. Returns how many lines were taken. The main thread's tick and the
// tests; one drain at a time.
size_t TakeIncoming(int64_t maxChars, IncomingList& taken) EXCLUDES(incomingMutex);

// Gives records back once they are shown. The queue keeps as many of them as kSpareRoom holds,
// emptied but with their room, and hands that room to the next records that producers add, so that
// a flood's records take no memory of their own and free none once it runs; the rest are freed
// here, outside the lock. Main thread, after showing what TakeIncoming took.
void ReturnIncoming(IncomingList& shown) EXCLUDES(incomingMutex);

// Frees the records kept for reuse: for a quiet moment, when nothing arrives.
void FreeSpareIncoming() EXCLUDES(incomingMutex);

// What the queue holds at one moment, read under incomingMutex: for tests and figures.
struct IncomingLoad {
    size_t records = 0;     // Records queued.
    size_t lines = 0;       // Lines in them.
    int64_t cost = 0;       // Their summed IncomingCost.
    size_t waiters = 0;     // Producers waiting for room.
    size_t spares = 0;      // Shown records kept for reuse.
    int64_t spareRoom = 0;  // Their summed IncomingRoom.
};
IncomingLoad IncomingLoadNow() EXCLUDES(incomingMutex);
