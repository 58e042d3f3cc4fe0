/*
 * Tests the listener end to end over loopback: each test resets the receiver and starts
 * ServerThread through StartListener, connects LoopbackClients, reads what arrives through
 * CollectIncoming and ends with StopListener. The tests check several things: which port the
 * listener binds, how a start failure ends the process, how quitting waits for an open connection,
 * that lines from many clients keep their per-client order and address, and how bursts, early
 * closes and a lack of descriptors are handled. The receiver's state is process-wide, so each test
 * must stop its listener before the next one starts.
 */
#include "receiver/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/quit_flag.h"
#include "receiver/testing/receiver_testing.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;
// 70000 - 65536 = 4464 and -61072 + 65536 = 4464.
constexpr int32_t kWrappedPort = 4464;  // The low 16 bits of 70000 and of -61072.

// Returns a socket listening on port (0: one the system picks), or null when it cannot.
Socket* Occupy(int32_t port) {
    Socket* socket = CreateTcpSocket();
    // The backlog of 5 is enough for a port that only has to be held.
    if (socket != nullptr && BindSocket(socket, port) && ListenSocket(socket, 5)) return socket;
    // Reached with a null socket too, when CreateTcpSocket fails.
    FreeSocket(socket);
    return nullptr;
}

// Sends one line over a new connection and waits for the server to close it.
bool DeliverLine(int32_t port, const std::string& line) {
    LoopbackClient client(port);
    if (!client.Send(line + "\n")) return false;
    // Shutting down the write side ends the stream; the server closes its side once the line is
    // read, and the client waits for that close.
    client.ShutdownWrite();
    return client.WaitServerClose(kDeadlineMs);
}

TEST(Server, ListensOnTheLow16BitsOfTheStoredPortOrOneTheSystemPicks) {
    const int32_t stored[] = {0, 70000, -61072};
    for (const int32_t port : stored) {
        SCOPED_TRACE(port);
        if (port != 0) {
            // The port is checked first so that a busy machine skips the test instead of failing
            // it; the probe is freed at once so the listener can bind the port.
            Socket* probe = Occupy(kWrappedPort);
            if (probe == nullptr) GTEST_SKIP() << "port 4464 is in use on this machine";
            FreeSocket(probe);
        }
        TestListener listener = StartListener(port);
        ASSERT_NE(listener.port, 0);
        if (port != 0) {
            EXPECT_EQ(listener.port, kWrappedPort);
        }
        EXPECT_TRUE(DeliverLine(listener.port, "hello"));
        // Exactly one record is expected: the port and address are checked through the line
        // actually arriving.
        const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, u"hello");
        EXPECT_EQ(records[0].ip, static_cast<int32_t>(kLoopbackIp));
        EXPECT_TRUE(StopListener(listener));
    }
}

std::atomic<bool> listenerMayStart{false};

void* ServerThreadWhenAllowed(void* unused) {
    // The thread still starts after the deadline passes, so the child never waits forever.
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
    // Returning counts as a failure under EXPECT_EXIT, because the child must end by the
    // listener's own exit.
    if (thread == nullptr) return;
    std::unique_ptr<DescriptorHog> hog;
    if (withoutDescriptors) hog = std::make_unique<DescriptorHog>();
    // The descriptors are held from here on, so the listener's socket cannot be created and it
    // reports "Couldn't create server!".
    listenerMayStart = true;
    // The listener is expected to end the process during this wait; the wait only bounds the case
    // where it does not.
    WaitUntil([&] { return !ThreadRunning(thread); }, kDeadlineMs);
}

struct FailureCase {
    int32_t storedPort;
    int32_t occupiedPort;  // -1: none; 0: one the system picks, which is then stored.
    bool withoutDescriptors;
    std::string notification;
};

TEST(ServerDeathTest, AStartFailureIsNotifiedAndEndsTheProcessWithStatusZero) {
    // Port 0 lets the system pick a free port, which then serves as the busy stored port of the
    // first case.
    Socket* occupied = Occupy(0);
    ASSERT_NE(occupied, nullptr);
    const int32_t busyPort = SocketLocalPort(occupied);
    Socket* wrapped = Occupy(kWrappedPort);  // Null when someone else holds it: busy anyway.
    const FailureCase cases[] = {
        {busyPort, 0, false, "Couldn't bind to port " + std::to_string(busyPort) + "!"},
        {70000, kWrappedPort, false, "Couldn't bind to port 70000!"},
        {-61072, kWrappedPort, false, "Couldn't bind to port -61072!"},
        {0, -1, true, "Couldn't create server!"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.notification);
        // EXPECT_EXIT runs the statement in a child process and matches stderr as a regular
        // expression, so the parentheses around 1 are escaped.
        EXPECT_EXIT(RunListenerToItsEnd(c.storedPort, c.withoutDescriptors),
                    ::testing::ExitedWithCode(0), "notify\\(1\\): " + c.notification + "\n");
    }
    FreeSocket(wrapped);
    FreeSocket(occupied);
}

TEST(Server, QuitWithNoConnectionEndsTheListenerWithinACycle) {
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    // A 1000 ms limit: with no connection open, the listener has to notice the flag within a
    // cycle.
    EXPECT_TRUE(StopListener(listener, 1000));
    const std::vector<int32_t> ports = ListeningPorts();  // The socket is closed.
    EXPECT_EQ(std::find(ports.begin(), ports.end(), listener.port), ports.end());
}

TEST(Server, QuitWaitsForAnOpenConnectionUntilItsLineEnds) {
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    LoopbackClient client(listener.port);
    ASSERT_TRUE(WaitUntil([] { return RegisteredConnections() == 1; }, kDeadlineMs));

    QuitFlag(1);
    // The listener is expected to still run 300 ms after the quit, because a connection is open.
    EXPECT_FALSE(WaitUntil([&] { return !ThreadRunning(listener.thread); }, 300));
    // The line in progress still ends, is queued, and then the server closes the connection.
    ASSERT_TRUE(client.Send("last\n"));
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"last");
    // The client has closed by now, so the listener can end.
    EXPECT_TRUE(StopListener(listener));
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
    // 30 s rather than kDeadlineMs: up to 50 senders share the server.
    sender->closedByServer = sender->client->WaitServerClose(30'000);
    return nullptr;
}

TEST(Server, ClientsSendingAtOnceEachGetEveryLineDeliveredInOrderFromTheirAddress) {
    for (const int clients : {2, 50}) {
        SCOPED_TRACE(clients);
        TestListener listener = StartListener(0);
        ASSERT_NE(listener.port, 0);
        // Each Sender holds an atomic and is never moved, so the vector is sized once and never
        // grows.
        std::vector<Sender> senders(static_cast<size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            Sender& sender = senders[static_cast<size_t>(i)];
            sender.index = i;
            sender.ip = kLoopbackIp + 1 + static_cast<uint32_t>(i);  // 127.0.0.2 and on.
            // Each client binds its own source address, so every record's ip names the client that
            // sent it.
            sender.client = std::make_unique<LoopbackClient>(listener.port, sender.ip);
            ASSERT_TRUE(sender.client->Connected());
            // One at a time, so that the backlog never overflows.
            ASSERT_TRUE(
                WaitUntil([&] { return RegisteredConnections() == static_cast<size_t>(i + 1); },
                          kDeadlineMs));
        }
        std::vector<Thread*> threads;
        // Every client is registered before any sends, so all of them send at the same time.
        for (Sender& sender : senders) threads.push_back(CreateThread(SendLines, &sender));

        const size_t total = static_cast<size_t>(clients * kLinesPerClient);
        // Collecting runs while the senders are still sending; the joins come after it.
        const std::vector<Incoming> records = CollectIncoming(total, 60'000);
        for (Thread* thread : threads) {
            // A thread that failed to start is only reported here, after the collection.
            ASSERT_NE(thread, nullptr);
            WaitThread(thread);
            ReleaseThread(thread);
        }
        EXPECT_EQ(records.size(), total);
        // next[c] is the line number expected next from client c, so lines are checked in order
        // within each client while clients may interleave freely.
        std::vector<int> next(static_cast<size_t>(clients), 0);
        for (const Incoming& record : records) {
            const int client = static_cast<int>(static_cast<uint32_t>(record.ip) - kLoopbackIp - 1);
            ASSERT_TRUE(client >= 0 && client < clients) << record.ip;
            EXPECT_EQ(record.message,
                      Latin1Text(LineOf(client, next[static_cast<size_t>(client)]++)));
        }
        for (const Sender& sender : senders) EXPECT_TRUE(sender.closedByServer) << sender.index;
        EXPECT_TRUE(WaitUntil([] { return RegisteredConnections() == 0; }, kDeadlineMs));
        EXPECT_TRUE(StopListener(listener));
    }
}

TEST(Server, ABurstOfConnectionsIsAllAccepted) {
    // With only 50 connections, a fixed small number accepted per cycle would still empty the
    // queue in time; the next test covers that case.
    constexpr int kBurst = 50;  // Far more than one cycle accepts: the rest wait in the backlog.
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < kBurst; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(listener.port));
        ASSERT_TRUE(clients.back()->Connected());
    }
    for (int i = 0; i < kBurst; ++i) {
        ASSERT_TRUE(clients[static_cast<size_t>(i)]->Send(LineOf(i, 0) + "\n"));
        clients[static_cast<size_t>(i)]->ShutdownWrite();
    }
    const std::vector<Incoming> records = CollectIncoming(kBurst, kDeadlineMs);
    EXPECT_EQ(records.size(), static_cast<size_t>(kBurst));
    for (const auto& client : clients) EXPECT_TRUE(client->WaitServerClose(kDeadlineMs));
    EXPECT_TRUE(StopListener(listener));
}

TEST(Server, EachCycleAcceptsEveryConnectionWaiting) {
    // More than the cycles within the deadline: accepting one per cycle could not take them all.
    constexpr size_t kWaiting = 300;
    // At the 50 ms per cycle this assumes, accepting one connection per cycle would need 300 × 50
    // = 15 000 ms, past the 10 000 ms deadline.
    static_assert(kWaiting * 50 > kDeadlineMs);
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (size_t i = 0; i < kWaiting; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(listener.port));
        ASSERT_TRUE(clients.back()->Connected());
    }
    EXPECT_TRUE(WaitUntil([] { return RegisteredConnections() == kWaiting; }, kDeadlineMs));
    // Closing every client lets each connection thread end, so the count has to fall back to 0.
    for (auto& client : clients) client->Close();
    EXPECT_TRUE(WaitUntil([] { return RegisteredConnections() == 0; }, kDeadlineMs));
    EXPECT_TRUE(StopListener(listener));
}

TEST(Server, AConnectionThatClosesAtOnceEndsItsThreadAndIsDropped) {
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    // Each temporary client connects and closes at once, without sending a line.
    for (int i = 0; i < 3; ++i) LoopbackClient(listener.port).Close();
    // Accepted in order, so once this line is in, the three before it were accepted too.
    EXPECT_TRUE(DeliverLine(listener.port, "marker"));
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"marker");
    EXPECT_TRUE(WaitUntil([] { return RegisteredConnections() == 0; }, kDeadlineMs));
    // The closed connections must not have queued any line, not even an empty one.
    EXPECT_TRUE(DrainIncoming().empty());
    EXPECT_TRUE(StopListener(listener));
}

TEST(Server, RunningOutOfDescriptorsDelaysAcceptingButDoesNotEndTheListener) {
    TestListener listener = StartListener(0);
    ASSERT_NE(listener.port, 0);
    // The connection is made before the descriptors run out, so it waits in the backlog until
    // accept can get a descriptor.
    LoopbackClient client(listener.port);
    ASSERT_TRUE(client.Connected());
    DescriptorHog hog;
    ASSERT_TRUE(client.Send("after\n"));
    client.ShutdownWrite();
    // Several cycles whose accept fails for want of a descriptor.
    EXPECT_TRUE(CollectIncoming(1, 300).empty());
    EXPECT_TRUE(ThreadRunning(listener.thread));
    // Once descriptors are free again, the next cycle accepts the waiting connection.
    hog.Release();
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, u"after");
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    EXPECT_TRUE(StopListener(listener));
}

}  // namespace
