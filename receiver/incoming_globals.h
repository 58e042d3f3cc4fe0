// The incoming queue's state, still reached directly by the message view's drain and by the
// display-limit benchmark's filler. Everything else goes through incoming.h's functions; once
// those two do too, this header goes and the definitions in incoming.cpp become private.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/thread.h"
#include "platform/thread_annotations.h"

struct Incoming;
extern Mutex* incomingMutex;

extern std::deque<Incoming> incomingList GUARDED_BY(incomingMutex);
// Sum of IncomingCost over the records in incomingList.
extern int64_t incomingCost GUARDED_BY(incomingMutex);

// Tells the producers that a drain removed records.
void IncomingDrained() REQUIRES(incomingMutex);
