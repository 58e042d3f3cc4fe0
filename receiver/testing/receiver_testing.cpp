/*
 * Gives the receiver's tests a known starting state and a way to read the queue the way the main
 * thread does. ResetReceiver creates the mutex and the queue on first use and clears the state;
 * StartListener builds on it and waits for a port; StopListener sets the quit flag and aborts the
 * process when the thread does not end. DrainIncoming turns queued records into lines, and
 * CollectIncoming polls it until enough lines have come.
 */
#include "receiver/testing/receiver_testing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <gtest/gtest.h>

#include "platform/testing/wait_until.h"
#include "receiver/listener.h"
#include "receiver/quit_flag.h"

void ResetReceiver() {
    if (quitMutex == nullptr) quitMutex = CreateMutex();
    if (incomingMutex == nullptr) CreateIncoming();
    // The flag is stored directly rather than through QuitFlag, so no lock is taken and the
    // listener is not woken.
    quitting.store(0);
    DrainIncoming();
    FreeSpareIncoming();
}

Incoming IncomingOf(int32_t ip, const std::vector<std::string>& lines) {
    Incoming record;
    record.ip = ip;
    for (const std::string& line : lines) {
        record.text += line;
        // ends holds the running end offset of each line: for "ab" and "" the text is "ab" and
        // ends is {2, 2}, so an empty line keeps its place.
        record.ends.push_back(static_cast<uint32_t>(record.text.size()));
    }
    return record;
}

void QueueLines(int32_t ip, const std::vector<std::string>& lines) {
    Incoming record = IncomingOf(ip, lines);
    AddIncoming(record);
}

std::vector<TakenLine> DrainIncoming() {
    IncomingList taken;
    TakeIncoming(INT64_MAX, taken);
    std::vector<TakenLine> drained;
    for (const Incoming& record : taken) {
        for (size_t i = 0; i < record.ends.size(); ++i) {
            drained.push_back(TakenLine{record.ip, std::string(IncomingLine(record, i))});
        }
    }
    // As the main thread does: the next records reuse these.
    ReturnIncoming(taken);
    return drained;
}

std::vector<TakenLine> CollectIncoming(size_t count, int32_t timeoutMs) {
    std::vector<TakenLine> collected;
    WaitUntil(
        [&] {
            for (TakenLine& line : DrainIncoming()) collected.push_back(std::move(line));
            // The check is at least count, so one drain can return more lines than were asked for.
            return collected.size() >= count;
        },
        timeoutMs);
    return collected;
}

TestListener StartListener(int32_t storedPort) {
    ResetReceiver();
    serverPort = storedPort;
    TestListener listener;
    listener.thread = CreateThread(ServerThread, nullptr);
    if (listener.thread == nullptr) return listener;
    // The port is assigned inside the predicate, so it stays 0 when the deadline passes without
    // listening.
    WaitUntil([&] { return (listener.port = ListeningPort()) != 0; }, 10'000);
    return listener;
}

void StopListener(TestListener& listener, int32_t timeoutMs) {
    if (listener.thread == nullptr) return;
    QuitFlag(1);
    if (!WaitUntil([&] { return !ThreadRunning(listener.thread); }, timeoutMs)) {
        std::fprintf(stderr, "The listener did not end within %d ms of the quit request.\n",
                     static_cast<int>(timeoutMs));
        // Aborting rather than failing: a listener left running would break every later test.
        std::abort();
    }
    ReleaseThread(listener.thread);
    listener.thread = nullptr;
}

void ListenerTest::TearDown() { StopListener(listener_); }
