#include "receiver/listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"
#include "receiver/accept_order.h"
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
        const std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, "hello");
        EXPECT_EQ(records[0].ip, static_cast<int32_t>(kLoopbackIp));
        StopListener(listener_);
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
    StopListener(listener_);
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
    const std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "last");
    StopListener(listener_);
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
        const std::vector<TakenLine> records = CollectIncoming(total, 60'000);
        for (Thread* thread : threads) {
            ASSERT_NE(thread, nullptr);
            WaitThread(thread);
            ReleaseThread(thread);
        }
        EXPECT_EQ(records.size(), total);
        std::vector<int> next(static_cast<size_t>(clients), 0);
        for (const TakenLine& record : records) {
            const int client = static_cast<int>(static_cast<uint32_t>(record.ip) - kLoopbackIp - 1);
            ASSERT_TRUE(client >= 0 && client < clients) << record.ip;
            EXPECT_EQ(record.message, LineOf(client, next[static_cast<size_t>(client)]++));
        }
        for (const Sender& sender : senders) EXPECT_TRUE(sender.closedByServer) << sender.index;
        EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
        StopListener(listener_);
    }
}

constexpr int kConnectionsPerSender = 200;

struct OneAfterAnother {
    int32_t port = 0;
    int index = 0;
    int opened = 0;  // Connections that sent their line.
};

// Opens connections one after another, as fast as it can, each sending one line and closing
// before the next opens.
void* OpenOneAfterAnother(void* argument) {
    auto* sender = static_cast<OneAfterAnother*>(argument);
    const uint32_t ip = kLoopbackIp + 1 + static_cast<uint32_t>(sender->index);
    for (int step = 0; step < kConnectionsPerSender; ++step) {
        LoopbackClient client(sender->port, ip);
        if (!client.Send(LineOf(sender->index, step) + "\n")) return nullptr;
        client.Close();
        ++sender->opened;
    }
    return nullptr;
}

// The first few steps shown out of their place, each with what was shown around it; empty when
// every step from 0 on was shown in its place.
std::string OutOfPlace(const std::vector<int>& shown) {
    std::string found;
    int told = 0;
    for (size_t place = 0; place < shown.size() && told < 8; ++place) {
        if (shown[place] == static_cast<int>(place)) continue;
        ++told;
        found += "at " + std::to_string(place) + ":";
        for (size_t near = place > 2 ? place - 2 : 0; near < std::min(place + 3, shown.size());
             ++near) {
            found += " " + std::to_string(shown[near]);
        }
        found += "; ";
    }
    return found;
}

TEST_F(ListenerTest, ConnectionsOpenedOneAfterAnotherShowTheirLinesInTheOrderOpened) {
    for (const int senders : {1, 8}) {
        SCOPED_TRACE(std::to_string(senders) + " senders at once");
        listener_ = StartListener(0);
        ASSERT_NE(listener_.port, 0);
        std::vector<OneAfterAnother> sequences(static_cast<size_t>(senders));
        std::vector<Thread*> threads;
        for (int i = 0; i < senders; ++i) {
            sequences[static_cast<size_t>(i)] = OneAfterAnother{listener_.port, i, 0};
            threads.push_back(
                CreateThread(OpenOneAfterAnother, &sequences[static_cast<size_t>(i)]));
        }
        const size_t total = static_cast<size_t>(senders * kConnectionsPerSender);
        const std::vector<TakenLine> records = CollectIncoming(total, 60'000);
        for (Thread* thread : threads) {
            ASSERT_NE(thread, nullptr);
            WaitThread(thread);
            ReleaseThread(thread);
        }
        EXPECT_EQ(records.size(), total);
        // Each sender's lines, by the step that sent them, in the order shown.
        std::map<std::string, int> stepOf;
        for (int sender = 0; sender < senders; ++sender) {
            for (int step = 0; step < kConnectionsPerSender; ++step) {
                stepOf[LineOf(sender, step)] = step;
            }
        }
        std::vector<std::vector<int>> shown(static_cast<size_t>(senders));
        for (const TakenLine& record : records) {
            const int sender = static_cast<int>(static_cast<uint32_t>(record.ip) - kLoopbackIp - 1);
            ASSERT_TRUE(sender >= 0 && sender < senders) << record.ip;
            const auto step = stepOf.find(record.message);
            ASSERT_NE(step, stepOf.end());
            shown[static_cast<size_t>(sender)].push_back(step->second);
        }
        for (int sender = 0; sender < senders; ++sender) {
            EXPECT_EQ(OutOfPlace(shown[static_cast<size_t>(sender)]), "") << "sender " << sender;
        }
        for (const OneAfterAnother& sequence : sequences) {
            EXPECT_EQ(sequence.opened, kConnectionsPerSender) << "sender " << sequence.index;
        }
        StopListener(listener_);
        // Every connection has given its number back.
        EXPECT_EQ(AcceptOrderLength(), 0u);
    }
}

struct HeldBackCase {
    const char* name;
    std::string first;  // What the connection accepted first has sent by then.
};

TEST_F(ListenerTest, AConnectionWithoutAWholeLineHoldsBackNoLaterOne) {
    const HeldBackCase cases[] = {
        {"nothing sent", ""},
        {"part of a line sent", "the first "},
    };
    for (const HeldBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener_ = StartListener(0);
        ASSERT_NE(listener_.port, 0);
        LoopbackClient first(listener_.port, kLoopbackIp + 1);
        ASSERT_TRUE(first.Send(c.first));
        ASSERT_TRUE(WaitUntil([] { return ConnectionCount() == 1; }, kDeadlineMs));
        // Accepted later, with its line sent whole, and shown while the first one says nothing.
        EXPECT_TRUE(DeliverLine(listener_.port, "the second"));
        std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, "the second");

        ASSERT_TRUE(first.Send("line\n"));
        first.ShutdownWrite();
        EXPECT_TRUE(first.WaitServerClose(kDeadlineMs));
        records = CollectIncoming(1, kDeadlineMs);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, c.first + "line");
        EXPECT_EQ(AcceptOrderLength(), 0u);
        StopListener(listener_);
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
    const std::vector<TakenLine> records = CollectIncoming(kBurst, kDeadlineMs);
    EXPECT_EQ(records.size(), static_cast<size_t>(kBurst));
    for (const auto& client : clients) EXPECT_TRUE(client->WaitServerClose(kDeadlineMs));
    StopListener(listener_);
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
    StopListener(listener_);
}

TEST_F(ListenerTest, AConnectionThatClosesAtOnceEndsItsThreadAndIsDropped) {
    listener_ = StartListener(0);
    ASSERT_NE(listener_.port, 0);
    for (int i = 0; i < 3; ++i) LoopbackClient(listener_.port).Close();
    // Accepted in order, so once this line is in, the three before it were accepted too.
    EXPECT_TRUE(DeliverLine(listener_.port, "marker"));
    const std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "marker");
    EXPECT_TRUE(WaitUntil([] { return ConnectionCount() == 0; }, kDeadlineMs));
    EXPECT_TRUE(DrainIncoming().empty());
    StopListener(listener_);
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
    const std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "after");
    EXPECT_TRUE(client.WaitServerClose(kDeadlineMs));
    StopListener(listener_);
}

}  // namespace
