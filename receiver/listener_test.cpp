#include "receiver/listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/quit_flag.h"
#include "receiver/testing/receiver_testing.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;
constexpr int32_t kWrappedPort = 4464;  // The low 16 bits of 70000 and of -61072.
// A port made busy for the start failures. A fixed one: where death tests cannot fork (on
// Windows), their child runs the test again from its start and must find the same port busy.
constexpr int32_t kBusyPort = 4465;

// Sends one line over a new connection and waits for the server to close it.
bool DeliverLine(int32_t port, const std::string& line) {
    LoopbackClient client(port);
    if (!client.Send(line + "\n")) return false;
    client.ShutdownWrite();
    return client.WaitServerClose(kDeadlineMs);
}

struct StoredPortCase {
    const char* name;
    int32_t port;
};

TEST_F(ListenerTest, ListensOnTheLow16BitsOfTheStoredPortOrOneTheSystemPicks) {
    const StoredPortCase cases[] = {
        {"0: a port the system picks", 0},
        {"70000 wraps around to 4464", 70000},
        {"-61072 wraps around to 4464", -61072},
    };
    for (const StoredPortCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t port = c.port;
        if (port != 0) {
            Socket* probe = ListeningSocket(kWrappedPort);
            if (probe == nullptr) GTEST_SKIP() << "port 4464 is in use on this machine";
            FreeSocket(probe);
        }
        listener_ = StartListener(port);
        ASSERT_NE(listener_.port, 0);
        if (port != 0) {
            EXPECT_EQ(listener_.port, kWrappedPort);
        }
        EXPECT_TRUE(DeliverLine(listener_.port, "hello"));
        const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, u"hello");
        EXPECT_EQ(records[0].ip, static_cast<int32_t>(kLoopbackIp));
        EXPECT_TRUE(StopListener(listener_));
    }
}

std::atomic<bool> listenerMayStart{false};

void* ServerThreadWhenAllowed(void* unused) {
    WaitUntil([] { return listenerMayStart.load(); }, kDeadlineMs);
    return ServerThread(unused);
}

// In a child process: runs the listener and gives it time to end the process itself. The
// thread is started before the descriptors run out, since the sanitizers' own checks need one
// while a thread starts, and the listener begins once they have.
void RunListenerToItsEnd(int32_t storedPort, bool withoutDescriptors) {
    ResetReceiver();
    serverPort = storedPort;
    Thread* thread = CreateThread(ServerThreadWhenAllowed, nullptr);
    if (thread == nullptr) return;
    std::unique_ptr<DescriptorHog> hog;
    if (withoutDescriptors) hog = std::make_unique<DescriptorHog>();
    listenerMayStart = true;
    WaitUntil([&] { return !ThreadRunning(thread); }, kDeadlineMs);
}

struct FailureCase {
    const char* name;
    int32_t storedPort;
    int32_t occupiedPort;  // -1: none; else the port that is made busy.
    bool withoutDescriptors;
    std::string notification;
};

TEST(ListenerDeathTest, AStartFailureIsNotifiedAndEndsTheProcessWithStatusZero) {
    // Each null when someone else holds the port: busy anyway.
    Socket* occupied = ListeningSocket(kBusyPort);
    Socket* wrapped = ListeningSocket(kWrappedPort);
    const FailureCase cases[] = {
        {"port in use", kBusyPort, kBusyPort, false,
         "Couldn't bind to port " + std::to_string(kBusyPort) + "!"},
        {"port above 65535 wraps onto one in use", 70000, kWrappedPort, false,
         "Couldn't bind to port 70000!"},
        {"negative port wraps onto one in use", -61072, kWrappedPort, false,
         "Couldn't bind to port -61072!"},
        {"no descriptor for the socket", 0, -1, true, "Couldn't create server!"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutDescriptors && !DescriptorsCanRunOut()) continue;
        EXPECT_EXIT(RunListenerToItsEnd(c.storedPort, c.withoutDescriptors),
                    ::testing::ExitedWithCode(0), "notify\\(1\\): " + c.notification + "\n");
    }
    FreeSocket(wrapped);
    FreeSocket(occupied);
}

TEST_F(ListenerTest, QuitWithNoConnectionEndsTheListener) {
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    EXPECT_TRUE(StopListener(listener_));
    const std::vector<int32_t> ports = ListeningPorts();  // The socket is closed.
    EXPECT_EQ(std::find(ports.begin(), ports.end(), listener_.port), ports.end());
}

TEST_F(ListenerTest, QuitWaitsForAnOpenConnectionUntilItsLineEnds) {
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    LoopbackClient client(listener_.port);
    ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 1; }, kDeadlineMs));

    QuitFlag(1);
    EXPECT_FALSE(WaitUntil([&] { return !ThreadRunning(listener_.thread); }, 300));
    // The line in progress still ends, is queued, and then the server closes the connection.
    ASSERT_TRUE(client.Send("last\n"));
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"last");
    EXPECT_TRUE(StopListener(listener_));
}

constexpr int kLinesPerClient = 20;

struct Sender {
    int32_t port = 0;
    int index = 0;
    uint32_t ip = 0;
    std::unique_ptr<LoopbackClient> client;
    std::atomic<bool> closedByServer{false};
};

std::string LineOf(int client, int line) {
    return "client " + std::to_string(client) + " line " + std::to_string(line);
}

void* SendLines(void* argument) {
    auto* sender = static_cast<Sender*>(argument);
    for (int line = 0; line < kLinesPerClient; ++line) {
        if (!sender->client->Send(LineOf(sender->index, line) + "\n")) return nullptr;
    }
    sender->client->ShutdownWrite();
    sender->closedByServer = sender->client->WaitServerClose(30'000);
    return nullptr;
}

TEST_F(ListenerTest, ClientsSendingAtOnceEachGetEveryLineDeliveredInOrderFromTheirAddress) {
    for (const int clients : {2, 50}) {
        SCOPED_TRACE(std::to_string(clients) + " clients");
        listener_ = StartListener(0);
        ASSERT_NE(listener_.port, 0);
        std::vector<Sender> senders(static_cast<size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            Sender& sender = senders[static_cast<size_t>(i)];
            sender.index = i;
            sender.ip = kLoopbackIp + 1 + static_cast<uint32_t>(i);  // 127.0.0.2 and on.
            sender.client = std::make_unique<LoopbackClient>(listener_.port, sender.ip);
            ASSERT_TRUE(sender.client->Connected());
            // One at a time, so that the backlog never overflows.
            ASSERT_TRUE(WaitUntil([&] { return ConnectionCount() == static_cast<size_t>(i + 1); },
                                  kDeadlineMs));
        }
        std::vector<Thread*> threads;
        for (Sender& sender : senders) threads.push_back(CreateThread(SendLines, &sender));

        const size_t total = static_cast<size_t>(clients * kLinesPerClient);
        const std::vector<Incoming> records = CollectIncoming(total, 60'000);
        for (Thread* thread : threads) {
            ASSERT_NE(thread, nullptr);
            WaitThread(thread);
            ReleaseThread(thread);
        }
        EXPECT_EQ(records.size(), total);
        std::vector<int> next(static_cast<size_t>(clients), 0);
        for (const Incoming& record : records) {
            const int client = static_cast<int>(static_cast<uint32_t>(record.ip) - kLoopbackIp - 1);
            ASSERT_TRUE(client >= 0 && client < clients) << record.ip;
            EXPECT_EQ(record.message,
                      Latin1Text(LineOf(client, next[static_cast<size_t>(client)]++)));
        }
        for (const Sender& sender : senders) EXPECT_TRUE(sender.closedByServer) << sender.index;
        EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
        EXPECT_TRUE(StopListener(listener_));
    }
}

TEST_F(ListenerTest, ABurstOfConnectionsIsAllAccepted) {
    constexpr int kBurst = 50;  // Far more than one cycle accepts: the rest wait in the backlog.
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < kBurst; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(listener_.port));
        ASSERT_TRUE(clients.back()->Connected());
    }
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_TRUE(clients[static_cast<size_t>(i)]->Send(LineOf(i, 0) + "\n"));
        clients[static_cast<size_t>(i)]->ShutdownWrite();
    }
    const std::vector<Incoming> records = CollectIncoming(kBurst, kDeadlineMs);
    EXPECT_EQ(records.size(), static_cast<size_t>(kBurst));
    for (const auto& client : clients) EXPECT_TRUE(client->WaitServerClose(kDeadlineMs));
    EXPECT_TRUE(StopListener(listener_));
}

TEST_F(ListenerTest, EachCycleAcceptsEveryConnectionWaiting) {
    // More than the cycles within the deadline: accepting one per cycle could not take them all.
    constexpr size_t kWaiting = 300;
    static_assert(kWaiting * 50 > kDeadlineMs);
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (size_t i = 0; i < kWaiting; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(listener_.port));
        ASSERT_TRUE(clients.back()->Connected());
    }
    EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == kWaiting; }, kDeadlineMs));
    for (auto& client : clients) client->Close();
    EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
    EXPECT_TRUE(StopListener(listener_));
}

TEST_F(ListenerTest, AConnectionThatClosesAtOnceEndsItsThreadAndIsDropped) {
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    for (int i = 0; i < 3; ++i) LoopbackClient(listener_.port).Close();
    // Accepted in order, so once this line is in, the three before it were accepted too.
    EXPECT_TRUE(DeliverLine(listener_.port, "marker"));
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"marker");
    EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
    EXPECT_TRUE(DrainIncoming().empty());
    EXPECT_TRUE(StopListener(listener_));
}

TEST_F(ListenerTest, RunningOutOfDescriptorsDelaysAcceptingButDoesNotEndTheListener) {
    if (!DescriptorsCanRunOut()) GTEST_SKIP() << "this system has no descriptor limit to reach";
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    // The client's socket takes the one descriptor left, so the listener has none to accept
    // it with.
    DescriptorHog hog(1);
    LoopbackClient client(listener_.port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send("after\n"));
    client.ShutdownWrite();
    // Several tries whose accept fails for want of a descriptor.
    EXPECT_TRUE(CollectIncoming(1, 300).empty());
    EXPECT_TRUE(ThreadRunning(listener_.thread));
    hog.Release();
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"after");
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    EXPECT_TRUE(StopListener(listener_));
}

}  // namespace
