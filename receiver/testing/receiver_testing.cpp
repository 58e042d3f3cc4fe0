#include "receiver/testing/receiver_testing.h"

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/testing/socket_client.h"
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

namespace {

// Whether the listener on port is this process's: a connection to it starts a connection thread
// here. Returns once that thread has ended again.
bool ListensHere(int32_t port) {
    bool here = false;
    {
        LoopbackClient probe(port);
        if (!probe.Connected()) return false;
        here = WaitUntil([] { return ConnectionCount() > 0; }, 2'000);
    }
    WaitUntil([] { return ConnectionCount() == 0; }, 10'000);
    return here;
}

}  // namespace

TestListener StartListener(int32_t storedPort) {
    ResetReceiver();
    // Ports that were listening before, or that turn out to be another process's: where the
    // system does not tell which process listens (Wine), a test of another process may open one
    // meanwhile.
    std::vector<int32_t> others = ListeningPorts();
    serverPort = storedPort;
    TestListener listener;
    listener.thread = CreateThread(ServerThread, nullptr);
    if (listener.thread == nullptr) return listener;
    // The port it binds: the low 16 bits of the stored one, unless that is 0 and the system picks.
    const auto bound = static_cast<int32_t>(static_cast<uint32_t>(storedPort) & 0xFFFFu);
    WaitUntil(
        [&] {
            for (const int32_t port : ListeningPorts()) {
                if ((bound != 0 && port != bound) ||
                    std::find(others.begin(), others.end(), port) != others.end()) {
                    continue;
                }
                if (ListensHere(port)) {
                    listener.port = port;
                    return true;
                }
                others.push_back(port);
            }
            return false;
        },
        10'000);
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
