// The incoming queue: lines received by the connection threads and not yet shown by the main
// thread, oldest first.
//
// The queue holds records costing at most kIncomingBudget in all (a line longer than that still
// goes into an empty queue). A record costs its characters plus kIncomingRecordCost, so a flood
// of very short lines is bounded in memory as well as a flood of long ones. A producer whose line
// does not fit waits, holding no lock, until a drain makes room, so a flood slows its senders
// through TCP flow control instead of growing without bound. Once the quit flag is set nobody shows
// the queue any more, and a producer that would wait drops its line instead.
//
// Waiting producers get in first come, first served: a producer that finds others waiting waits
// behind them even when its own line would fit, so a long line is never passed for ever by short
// ones. Only the first of them is woken when a drain makes room; once it is in, it wakes the
// next. Only the first one also wakes every kRoomWaitMs to look at the quit flag, and hands the
// news on the same way when it leaves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"
#include "platform/thread.h"

// One received line and its sender.
struct Incoming {
    int32_t ip = 0;  // IPv4 address of the sender, first octet in the top byte; 0 if unknown.
    Text message;    // Never empty; never holds the characters 0, 10 or 13.
};

constexpr int64_t kIncomingBudget = 4'194'304;  // Characters: 8 MiB of 16-bit text.
// About what a queued record and its string take beyond the text, in 16-bit characters.
constexpr int64_t kIncomingRecordCost = 32;

// What one record with a message of `length` characters costs against the budget.
constexpr int64_t IncomingCost(size_t length) {
    return static_cast<int64_t>(length) + kIncomingRecordCost;
}

// How long the first waiting producer sleeps before it looks at the quit flag again.
constexpr int32_t kRoomWaitMs = 50;

// incomingMutex guards the queue's state, which only the functions below reach. It is named here
// so that the lock analysis can check who may hold it.
extern Mutex* incomingMutex;

// Creates incomingMutex. Main thread, once, before any producer starts.
void CreateIncoming();

// Appends one record to the tail of the queue, waiting for room first when the queue is full
// (see above). Any thread but the main thread; never fails.
void AddIncoming(int32_t ip, Text message) EXCLUDES(incomingMutex);

// Appends a record for every non-empty message, in their order, with one hold of the mutex:
// the batch waits for room as one line of their summed cost would, and is dropped whole when
// the quit flag is set while it waits. Empties messages. Any thread but the main thread.
void AddIncomingBatch(int32_t ip, std::vector<Text>& messages) EXCLUDES(incomingMutex);

// Registers wake, which a producer calls, outside the lock, when it puts records into a queue
// that the last drain left empty: the main thread may have stopped looking and is to come back
// for them. One call per such time, however many records and producers follow before the next
// drain. Main thread; null for none.
using IncomingWake = void (*)();
void SetIncomingWake(IncomingWake wake) EXCLUDES(incomingMutex);

// The drain: with incomingMutex held throughout, hands the oldest records to take one by one,
// oldest first, and removes each, until the queue is empty or the messages taken hold maxChars
// characters or more (so at least one record when any waits); then lets the producers waiting
// for room go on. take runs under the mutex and must not call into the queue. Returns how many
// records were taken. The main thread's tick and the tests; one drain at a time.
size_t TakeIncoming(int64_t maxChars, const std::function<void(Incoming& record)>& take)
    EXCLUDES(incomingMutex);

// What the queue holds at one moment, read under incomingMutex: for tests and figures.
struct IncomingLoad {
    size_t records = 0;  // Records queued.
    int64_t cost = 0;    // Their summed IncomingCost.
    size_t waiters = 0;  // Producers waiting for room.
};
IncomingLoad IncomingLoadNow() EXCLUDES(incomingMutex);
