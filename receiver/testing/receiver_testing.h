// Helpers for the receiver's tests: a fresh receiver state for each test, the main thread's
// drain, and a listener started and stopped around a test. Call from the test's main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/thread.h"
#include "receiver/incoming.h"

// Creates the quit flag's mutex and the queue on first use; then empties the
// queue and clears the quit flag, so that every test starts as the program does.
void ResetReceiver();

// One line as the drain found it, with its sender.
struct TakenLine {
    int32_t ip = 0;
    std::string message;
};

// Returns a record of ip holding lines, empty ones included, as a look at a connection gives
// them.
Incoming IncomingOf(int32_t ip, const std::vector<std::string>& lines);

// Queues lines of ip with AddIncoming, as one record.
void QueueLines(int32_t ip, const std::vector<std::string>& lines);

// Removes every queued record through the drain, TakeIncoming, and returns their lines oldest
// first; the records go back to the queue for reuse (ReturnIncoming), as the main thread's do.
std::vector<TakenLine> DrainIncoming();

// Drains until at least count lines have come or timeoutMs have passed; returns them all.
std::vector<TakenLine> CollectIncoming(size_t count, int32_t timeoutMs);

// A listener thread started by StartListener.
struct TestListener {
    Thread* thread = nullptr;
    int32_t port = 0;  // The port it listens on; 0 when it did not start listening.
};

// Resets the receiver, sets serverPort to storedPort, starts ServerThread and waits until it
// listens (at most 10 s), which the listener tells by its port (ListeningPort).
TestListener StartListener(int32_t storedPort);

// Sets the quit flag and waits at most timeoutMs for the listener to end, then releases the
// handle. A listener that does not end ends the test program with a message: its thread would go
// on using the receiver's process-wide state under every later test, which could then only hang.
void StopListener(TestListener& listener, int32_t timeoutMs = 10'000);

// A test with a listener of its own: whatever the test does, or however early it fails, the
// listener it started in listener_ is stopped afterwards.
class ListenerTest : public ::testing::Test {
  protected:
    void TearDown() override;

    TestListener listener_;
};
