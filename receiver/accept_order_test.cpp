#include "receiver/accept_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/listening_socket.h"
#include "platform/testing/socket_client.h"
#include "platform/testing/wait_until.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;
// Far longer than kAcceptOrderHoldMs: what has not happened by then is held without limit.
constexpr int32_t kHeldMs = 300;
static_assert(kHeldMs > 20 * kAcceptOrderHoldMs);

// Sockets used only as the keys of the line, nothing sent on them, unless a test puts real
// connections in their place (Connect).
class AcceptOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (Socket*& socket : sockets_) socket = CreateTcpSocket();
        // Mutexes live until the process ends: one for every test.
        static Mutex* const turns = CreateMutex();
        turnsMutex_ = turns;
    }
    void TearDown() override {
        EndTurns();
        for (Socket* socket : sockets_) {
            LeaveAcceptOrder(socket);
            FreeSocket(socket);
        }
        EXPECT_EQ(AcceptOrderLength(), 0u);
    }

    // Puts an accepted connection from sender in place of key socket index; its client sends
    // `sent` and stays connected until the test ends or the index is connected again.
    void Connect(int index, uint32_t sender, const std::string& sent) {
        Socket* listener = ListeningSocket(0);
        ASSERT_NE(listener, nullptr);
        clients_[index] = std::make_unique<LoopbackClient>(SocketLocalPort(listener), sender);
        Socket* accepted = AcceptWithin(listener, kDeadlineMs);
        FreeSocket(listener);
        ASSERT_NE(accepted, nullptr);
        FreeSocket(sockets_[index]);
        sockets_[index] = accepted;
        Send(index, sent);
    }

    // Has the client of connection index send bytes, and waits until they can be read.
    void Send(int index, const std::string& bytes) {
        const int32_t before = SocketReadAvail(sockets_[index]);
        ASSERT_TRUE(clients_[index]->Send(bytes));
        const auto size = before + static_cast<int32_t>(bytes.size());
        ASSERT_TRUE(
            WaitUntil([&] { return SocketReadAvail(sockets_[index]) == size; }, kDeadlineMs));
    }

    // Waits for the threads that take turns to end, and forgets the turns taken.
    void EndTurns() {
        for (Thread* thread : threads_) {
            WaitThread(thread);
            ReleaseThread(thread);
        }
        threads_.clear();
        turns_.clear();
    }

    // Waits for the socket's turn on a thread of its own, notes it, and leaves.
    void TakeTurnLater(int socket) {
        threads_.push_back(CreateThread(TakeTurn, &turners_[socket]));
        ASSERT_NE(threads_.back(), nullptr);
    }

    // The sockets that have had their turn, in order.
    std::vector<int> Turns() {
        LockMutex(turnsMutex_);
        std::vector<int> turns = turns_;
        UnlockMutex(turnsMutex_);
        return turns;
    }

    bool WaitTurns(size_t count, int32_t timeoutMs = kDeadlineMs) {
        return WaitUntil([&] { return Turns().size() >= count; }, timeoutMs);
    }

    struct Turner {
        AcceptOrderTest* test;
        int index;
    };

    static void* TakeTurn(void* argument) {
        const auto* turner = static_cast<Turner*>(argument);
        AcceptOrderTest* test = turner->test;
        WaitAcceptTurn(test->sockets_[turner->index]);
        LockMutex(test->turnsMutex_);
        test->turns_.push_back(turner->index);
        UnlockMutex(test->turnsMutex_);
        LeaveAcceptOrder(test->sockets_[turner->index]);
        return nullptr;
    }

    std::unique_ptr<LoopbackClient> clients_[3];
    Socket* sockets_[3] = {};
    Turner turners_[3] = {{this, 0}, {this, 1}, {this, 2}};
    std::vector<Thread*> threads_;
    Mutex* turnsMutex_ = nullptr;
    std::vector<int> turns_;
};

TEST_F(AcceptOrderTest, FirstLinesThatHadComeTakeTheirTurnsInAcceptOrder) {
    for (Socket* socket : sockets_) JoinAcceptOrder(socket);
    for (Socket* socket : sockets_) ReportFirstLook(socket, true);
    TakeTurnLater(2);
    TakeTurnLater(1);
    // The first one's thread is slow to come: the others wait for it however long.
    EXPECT_FALSE(WaitTurns(1, kHeldMs));
    TakeTurnLater(0);
    ASSERT_TRUE(WaitTurns(3));
    EXPECT_EQ(Turns(), (std::vector<int>{0, 1, 2}));
}

TEST_F(AcceptOrderTest, ASocketWhoseLookFoundNoLineHoldsTheNextForAMoment) {
    JoinAcceptOrder(sockets_[0]);
    JoinAcceptOrder(sockets_[1]);
    ReportFirstLook(sockets_[0], false);
    ReportFirstLook(sockets_[1], true);
    TakeTurnLater(1);
    // Without a line the first one holds the next only for a moment, then loses its place.
    ASSERT_TRUE(WaitTurns(1));
    EXPECT_EQ(Turns(), (std::vector<int>{1}));
    EXPECT_EQ(AcceptOrderLength(), 0u);
    // Its first lines, when they come, wait for nobody.
    TakeTurnLater(0);
    ASSERT_TRUE(WaitTurns(2));
    EXPECT_EQ(Turns(), (std::vector<int>{1, 0}));
}

// The first connection's thread has not looked yet, as when thousands of busy connections keep
// a new thread from running: the second one looks for it after a moment. What it finds there,
// and whether the two have the same sender, decide whether it waits.
TEST_F(AcceptOrderTest, AConnectionLooksForAThreadThatHasNotLookedYet) {
    struct Case {
        const char* sent;
        uint32_t secondSender;
        std::vector<int> turns;
    };
    const uint32_t sender = kLoopbackIp + 1;
    for (const Case& c : {Case{"first\n", sender, {0, 1}}, Case{"first\n", sender + 1, {1, 0}},
                          Case{"first", sender, {1, 0}}, Case{"first", sender + 1, {1, 0}},
                          Case{"", sender, {1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.sent << " " << (c.secondSender - kLoopbackIp));
        Connect(0, sender, c.sent);
        Connect(1, c.secondSender, "second\n");
        JoinAcceptOrder(sockets_[0]);
        JoinAcceptOrder(sockets_[1]);
        ReportFirstLook(sockets_[1], true);
        TakeTurnLater(1);
        // Held without limit behind its own sender's line, for a moment at most otherwise.
        if (c.turns.front() == 0) {
            EXPECT_FALSE(WaitTurns(1, kHeldMs));
        } else {
            ASSERT_TRUE(WaitTurns(1));
        }
        // The first thread comes at last, finds what the second found, and takes its turn.
        ReportFirstLook(sockets_[0], c.turns.front() == 0);
        TakeTurnLater(0);
        ASSERT_TRUE(WaitTurns(2));
        EXPECT_EQ(Turns(), c.turns);
        EndTurns();
        EXPECT_EQ(AcceptOrderLength(), 0u);
    }
}

// The first connection's line had come when its thread looked, and the thread is then slow to
// queue it: the second waits for it without limit when both have the same sender, and only for
// a moment when not, since only a sender's own connections have an order its lines must keep.
TEST_F(AcceptOrderTest, ASlowPromptConnectionHoldsUpItsOwnSenderOnly) {
    const uint32_t sender = kLoopbackIp + 1;
    for (const uint32_t second : {sender, sender + 1}) {
        SCOPED_TRACE(second - kLoopbackIp);
        Connect(0, sender, "first\n");
        Connect(1, second, "second\n");
        JoinAcceptOrder(sockets_[0]);
        JoinAcceptOrder(sockets_[1]);
        ReportFirstLook(sockets_[0], true);
        ReportFirstLook(sockets_[1], true);
        TakeTurnLater(1);
        if (second == sender) {
            EXPECT_FALSE(WaitTurns(1, kHeldMs));
        } else {
            ASSERT_TRUE(WaitTurns(1));
        }
        TakeTurnLater(0);
        ASSERT_TRUE(WaitTurns(2));
        EXPECT_EQ(Turns(), second == sender ? (std::vector<int>{0, 1}) : (std::vector<int>{1, 0}));
        EndTurns();
        EXPECT_EQ(AcceptOrderLength(), 0u);
    }
}

TEST_F(AcceptOrderTest, ALineThatComesWhileTheNextWaitsKeepsItsPlace) {
    for (Socket* socket : sockets_) JoinAcceptOrder(socket);
    ReportFirstLook(sockets_[0], true);
    ReportFirstLook(sockets_[1], false);
    ReportFirstLook(sockets_[2], true);
    // The second one's line comes after its look, and its thread waits for its turn before the
    // third one's does.
    TakeTurnLater(1);
    EXPECT_FALSE(WaitTurns(1, kHeldMs));
    TakeTurnLater(2);
    TakeTurnLater(0);
    ASSERT_TRUE(WaitTurns(3));
    EXPECT_EQ(Turns(), (std::vector<int>{0, 1, 2}));
}

// The first connection's bytes come after its thread looked, and before the second connection's
// line, as when one sender sends and closes before it opens its next connection; the first
// thread is then slow to run. Whether the second waits for it depends on what those bytes hold,
// and on whether the two have the same sender.
TEST_F(AcceptOrderTest, BytesThatCameAfterTheLookKeepTheirPlaceWhenTheyHoldALine) {
    struct Case {
        const char* sent;
        uint32_t secondSender;
        std::vector<int> turns;
    };
    const uint32_t sender = kLoopbackIp + 1;
    for (const Case& c : {Case{"first\n", sender, {0, 1}}, Case{"first", sender, {1, 0}},
                          Case{"first\n", sender + 1, {1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.sent << " " << (c.secondSender - kLoopbackIp));
        Connect(0, sender, "");
        Connect(1, c.secondSender, "");
        JoinAcceptOrder(sockets_[0]);
        JoinAcceptOrder(sockets_[1]);
        ReportFirstLook(sockets_[0], false);
        Send(0, c.sent);
        ReportFirstLook(sockets_[1], true);
        TakeTurnLater(1);
        // Held without limit behind a line, for a moment at most behind part of one.
        if (c.turns.front() == 0) {
            EXPECT_FALSE(WaitTurns(1, kHeldMs));
        } else {
            ASSERT_TRUE(WaitTurns(1));
        }
        // The first thread comes at last and takes its turn.
        ReportBytesCame(sockets_[0]);
        TakeTurnLater(0);
        ASSERT_TRUE(WaitTurns(2));
        EXPECT_EQ(Turns(), c.turns);
        EndTurns();
        EXPECT_EQ(AcceptOrderLength(), 0u);
    }
}

TEST_F(AcceptOrderTest, ALateOneWaitsLikeAPromptOne) {
    for (Socket* socket : sockets_) JoinAcceptOrder(socket);
    ReportFirstLook(sockets_[0], true);
    ReportFirstLook(sockets_[1], false);
    ReportFirstLook(sockets_[2], false);
    // The third one's line has come since; the second one still has none, and holds it up only
    // for a moment once the first has gone.
    TakeTurnLater(2);
    EXPECT_FALSE(WaitTurns(1, kHeldMs));
    TakeTurnLater(0);
    ASSERT_TRUE(WaitTurns(2));
    EXPECT_EQ(Turns(), (std::vector<int>{0, 2}));
    TakeTurnLater(1);
    ASSERT_TRUE(WaitTurns(3));
    EXPECT_EQ(Turns(), (std::vector<int>{0, 2, 1}));
}

TEST_F(AcceptOrderTest, LateOnesWhoseLinesHaveComeKeepTheirOrder) {
    // One sender's: another sender's would hold them up for a moment only.
    Connect(0, kLoopbackIp, "first\n");
    Connect(1, kLoopbackIp, "");
    Connect(2, kLoopbackIp, "");
    for (Socket* socket : sockets_) JoinAcceptOrder(socket);
    ReportFirstLook(sockets_[1], false);
    ReportFirstLook(sockets_[2], false);
    // Both late ones' lines have come; the first socket's thread has not looked yet, and its
    // line is there.
    TakeTurnLater(1);
    TakeTurnLater(2);
    EXPECT_FALSE(WaitTurns(1, kHeldMs));
    // Its thread comes, and the second late one waits for the first of them.
    ReportFirstLook(sockets_[0], true);
    TakeTurnLater(0);
    ASSERT_TRUE(WaitTurns(3));
    EXPECT_EQ(Turns(), (std::vector<int>{0, 1, 2}));
}

TEST_F(AcceptOrderTest, SocketsOutOfLineWaitForNobodyAndLeavingTwiceIsHarmless) {
    JoinAcceptOrder(sockets_[0]);
    // Never put in line: its thread was started by hand.
    TakeTurnLater(2);
    ASSERT_TRUE(WaitTurns(1));
    // Left before its turn came, as a connection that ends without a line does.
    JoinAcceptOrder(sockets_[1]);
    LeaveAcceptOrder(sockets_[0]);
    LeaveAcceptOrder(sockets_[0]);
    ReportFirstLook(sockets_[1], true);
    TakeTurnLater(1);
    ASSERT_TRUE(WaitTurns(2));
    EXPECT_EQ(Turns(), (std::vector<int>{2, 1}));
}

}  // namespace
