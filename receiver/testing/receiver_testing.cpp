#include "receiver/testing/receiver_testing.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/testing/wait_until.h"
#include "receiver/listener.h"
#include "receiver/quit_flag.h"

void ResetReceiver() {
    if (quitMutex == nullptr) quitMutex = CreateMutex();
    if (incomingMutex == nullptr) CreateIncoming();
    quitting.store(0);
    DrainIncoming();
}

std::vector<Incoming> DrainIncoming() {
    std::vector<Incoming> drained;
    TakeIncoming(INT64_MAX, [&](Incoming& record) { drained.push_back(std::move(record)); });
    return drained;
}

std::vector<Incoming> CollectIncoming(size_t count, int32_t timeoutMs) {
    std::vector<Incoming> collected;
    WaitUntil(
        [&] {
            for (Incoming& record : DrainIncoming()) collected.push_back(std::move(record));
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
    WaitUntil([&] { return (listener.port = ListeningPort()) != 0; }, 10'000);
    return listener;
}

bool StopListener(TestListener& listener, int32_t timeoutMs) {
    if (listener.thread == nullptr) return true;
    QuitFlag(1);
    const bool ended = WaitUntil([&] { return !ThreadRunning(listener.thread); }, timeoutMs);
    ReleaseThread(listener.thread);
    listener.thread = nullptr;
    return ended;
}

void ListenerTest::TearDown() {
    if (listener_.thread != nullptr) {
        EXPECT_TRUE(StopListener(listener_));
    }
}
