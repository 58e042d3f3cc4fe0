#include "receiver/incoming.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/wait_until.h"
#include "receiver/quit_flag.h"
#include "receiver/testing/receiver_testing.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;

// One AddIncoming on a thread of its own, as a connection thread makes it.
struct Append {
    int32_t ip = 0;
    Text message;
    std::atomic<bool> done{false};
    Thread* thread = nullptr;

    void Start() { thread = CreateThread(Run, this); }
    void Finish() {
        if (thread == nullptr) return;
        WaitThread(thread);
        ReleaseThread(thread);
        thread = nullptr;
    }
    static void* Run(void* argument) {
        auto* append = static_cast<Append*>(argument);
        AddIncoming(append->ip, append->message);
        append->done = true;
        return nullptr;
    }
};

constexpr int kProducers = 8;
constexpr int kLinesEach = 500;

void* ProduceLines(void* argument) {
    const auto producer = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    for (int i = 0; i < kLinesEach; ++i) {
        AddIncoming(producer, Latin1Text(std::to_string(i)));
    }
    return nullptr;
}

TEST(Incoming, ManyProducersAtOnceLoseNothingAndKeepEachOnesOrder) {
    ResetReceiver();
    std::vector<Thread*> threads;
    for (intptr_t producer = 1; producer <= kProducers; ++producer) {
        threads.push_back(CreateThread(ProduceLines, reinterpret_cast<void*>(producer)));
    }
    // Drained while the producers append, as the timer does.
    const std::vector<Incoming> records = CollectIncoming(kProducers * kLinesEach, kDeadlineMs);
    for (Thread* thread : threads) {
        ASSERT_NE(thread, nullptr);
        WaitThread(thread);
        ReleaseThread(thread);
    }
    ASSERT_EQ(records.size(), static_cast<size_t>(kProducers * kLinesEach));
    std::map<int32_t, int> next;
    for (const Incoming& record : records) {
        EXPECT_EQ(record.message, Latin1Text(std::to_string(next[record.ip]++)))
            << "producer " << record.ip;
    }
    EXPECT_EQ(next.size(), static_cast<size_t>(kProducers));
    EXPECT_TRUE(DrainIncoming().empty());
    EXPECT_EQ(IncomingLoadNow().cost, 0);
}

TEST(Incoming, ADrainOverAnEmptyQueueDoesNothingAndReleasesTheMutex) {
    ResetReceiver();
    EXPECT_TRUE(DrainIncoming().empty());
    Append append{0x0A000007, u"after"};
    append.Start();
    const std::vector<Incoming> records = CollectIncoming(1, kDeadlineMs);
    append.Finish();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ip, 0x0A000007);
    EXPECT_EQ(records[0].message, u"after");
}

TEST(Incoming, ARecordAppendedDuringADrainIsShownByTheNextDrain) {
    ResetReceiver();
    Append first{1, u"first"};
    first.Start();
    first.Finish();

    Append during{2, u"during"};
    std::vector<Text> drained;
    TakeIncoming(INT64_MAX, [&](Incoming& record) {
        during.Start();  // The drain holds the lock meanwhile.
        Delay(20);  // Gives the producer time to reach the lock; the outcome must not depend on it.
        drained.push_back(record.message);
    });
    ASSERT_EQ(drained, std::vector<Text>{u"first"});

    const std::vector<Incoming> next = CollectIncoming(1, kDeadlineMs);
    during.Finish();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].message, u"during");
}

struct TakeCase {
    const char* name;
    int64_t maxChars;
    size_t taken;  // Of three queued records of 10, 20 and 30 characters.
};

TEST(Incoming, ADrainTakesRecordsUntilItsCharactersReachTheBound) {
    const TakeCase cases[] = {
        {"no bound", INT64_MAX, 3},
        {"bound within the first record", 1, 1},
        {"bound at the end of the first record", 10, 1},
        {"bound inside the second record", 11, 2},
        {"bound past them all", 61, 3},
        {"no characters at all", 0, 0},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReceiver();
        std::vector<Text> batch = {Text(10, u'a'), Text(20, u'b'), Text(30, u'c')};
        AddIncomingBatch(1, batch);
        std::vector<size_t> lengths;
        EXPECT_EQ(TakeIncoming(c.maxChars,
                               [&](Incoming& record) { lengths.push_back(record.message.size()); }),
                  c.taken);
        const size_t all[] = {10, 20, 30};
        EXPECT_EQ(lengths, std::vector<size_t>(all, all + c.taken));
        const IncomingLoad load = IncomingLoadNow();
        EXPECT_EQ(load.records, 3 - c.taken);
        int64_t cost = 0;
        for (size_t i = c.taken; i < 3; ++i) cost += IncomingCost(all[i]);
        EXPECT_EQ(load.cost, cost);
    }
}

struct BudgetCase {
    const char* name;
    size_t queued;  // Characters of the one record already waiting (0: the queue is empty).
    size_t line;    // Characters of the line appended next.
    bool waits;
};

TEST(Incoming, ALineThatDoesNotFitTheBudgetWaitsForADrainWithoutHoldingTheLock) {
    // Two records' own costs and a 10-character line leave the queue exactly full.
    const size_t fullAfterTen = static_cast<size_t>(kIncomingBudget - 2 * kIncomingRecordCost) - 10;
    const BudgetCase cases[] = {
        {"exactly full is still within the budget", fullAfterTen, 10, false},
        {"one character over the budget", fullAfterTen, 11, true},
        {"too long, but the queue is empty", 0, static_cast<size_t>(kIncomingBudget) + 5, false},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReceiver();
        if (c.queued > 0) {
            Append fill{1, Text(c.queued, u'q')};
            fill.Start();
            fill.Finish();
        }
        Append append{2, Text(c.line, u'n')};
        append.Start();
        if (c.waits) {
            // Still waiting after a while, and the queue can be locked and read meanwhile.
            EXPECT_FALSE(WaitUntil([&] { return append.done.load(); }, 200));
            EXPECT_EQ(IncomingLoadNow().records, 1u);
            EXPECT_EQ(DrainIncoming().size(), 1u);  // The drain makes room.
        }
        const size_t stillQueued = c.queued > 0 && !c.waits ? 1 : 0;
        const std::vector<Incoming> records = CollectIncoming(stillQueued + 1, kDeadlineMs);
        append.Finish();
        ASSERT_EQ(records.size(), stillQueued + 1);
        EXPECT_EQ(records.back().ip, 2);
        EXPECT_EQ(records.back().message.size(), c.line);
    }
}

// Appends one-character lines, as many as there are characters in the budget, until quit.
void* FloodShortLines(void*) {
    for (int64_t i = 0; i < kIncomingBudget && QuitFlag(0) == 0; ++i) AddIncoming(1, u"x");
    return nullptr;
}

TEST(Incoming, AFloodOfOneCharacterLinesIsBoundedByWhatEachRecordTakes) {
    ResetReceiver();
    Thread* flood = CreateThread(FloodShortLines, nullptr);
    // The queue stops growing once the producer waits for room.
    size_t before = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const size_t now = IncomingLoadNow().records;
            const bool still = now > 0 && now == before;
            before = now;
            if (!still) Delay(100);
            return still;
        },
        kDeadlineMs));
    // A queued one-character line takes some 64 bytes: its slot and its string.
    EXPECT_LE(IncomingLoadNow().records, static_cast<size_t>(kIncomingBudget / 32));
    QuitFlag(1);
    WaitThread(flood);
    ReleaseThread(flood);
}

TEST(Incoming, AWaitingProducerDropsItsLineOnceTheQuitFlagIsSet) {
    ResetReceiver();
    Append fill{1, Text(static_cast<size_t>(kIncomingBudget), u'q')};
    fill.Start();
    fill.Finish();
    Append append{2, u"too late"};
    append.Start();
    EXPECT_FALSE(WaitUntil([&] { return append.done.load(); }, 200));

    QuitFlag(1);
    EXPECT_TRUE(WaitUntil([&] { return append.done.load(); }, kDeadlineMs));
    append.Finish();
    const std::vector<Incoming> records = DrainIncoming();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ip, 1);
}

// Returns how many producers wait for room now.
size_t WaitingProducers() { return IncomingLoadNow().waiters; }

TEST(Incoming, ProducersWaitingForRoomGetInFirstComeFirstServedLongOnesToo) {
    // Behind a queue all but full, each producer comes once the one before it waits. A short
    // line that would fit at once still waits behind a long one that does not.
    const size_t almostFull = static_cast<size_t>(kIncomingBudget - kIncomingRecordCost) - 100;
    const size_t lengths[] = {static_cast<size_t>(kIncomingBudget / 2), 1, 50, 1};
    ResetReceiver();
    Append fill{1, Text(almostFull, u'q')};
    fill.Start();
    fill.Finish();
    std::vector<std::unique_ptr<Append>> appends;
    for (const size_t length : lengths) {
        auto append = std::make_unique<Append>();
        append->ip = static_cast<int32_t>(appends.size()) + 2;
        append->message = Text(length, u'n');
        append->Start();
        const size_t waiting = appends.size() + 1;
        EXPECT_TRUE(WaitUntil([&] { return WaitingProducers() == waiting; }, kDeadlineMs));
        appends.push_back(std::move(append));
    }
    EXPECT_FALSE(appends.back()->done.load());

    // One drain lets them all in, each handing the turn to the next, in the order they came.
    std::vector<Incoming> records = CollectIncoming(1 + std::size(lengths), kDeadlineMs);
    for (auto& append : appends) append->Finish();
    ASSERT_EQ(records.size(), 1 + std::size(lengths));
    for (size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(records[i + 1].ip, static_cast<int32_t>(i) + 2);
        EXPECT_EQ(records[i + 1].message.size(), lengths[i]);
    }
    EXPECT_EQ(WaitingProducers(), 0u);
}

TEST(Incoming, EveryProducerWaitingInLineDropsItsLineOnceTheQuitFlagIsSet) {
    ResetReceiver();
    Append fill{1, Text(static_cast<size_t>(kIncomingBudget), u'q')};
    fill.Start();
    fill.Finish();
    std::vector<std::unique_ptr<Append>> appends;
    for (int32_t i = 0; i < 3; ++i) {
        appends.push_back(std::make_unique<Append>());
        appends.back()->ip = i + 2;
        appends.back()->message = u"too late";
        appends.back()->Start();
    }
    EXPECT_TRUE(WaitUntil([] { return WaitingProducers() == 3; }, kDeadlineMs));
    QuitFlag(1);
    for (auto& append : appends) {
        EXPECT_TRUE(WaitUntil([&] { return append->done.load(); }, kDeadlineMs));
        append->Finish();
    }
    EXPECT_EQ(WaitingProducers(), 0u);
    EXPECT_EQ(DrainIncoming().size(), 1u);
}

TEST(Incoming, ABatchGoesInWholeInItsOrderWithoutItsEmptyLines) {
    ResetReceiver();
    std::vector<Text> batch = {u"one", u"", u"two", u"three"};
    AddIncomingBatch(9, batch);
    EXPECT_TRUE(batch.empty());
    const std::vector<Incoming> records = DrainIncoming();
    ASSERT_EQ(records.size(), 3u);
    const char16_t* expected[] = {u"one", u"two", u"three"};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].ip, 9);
        EXPECT_EQ(records[i].message, expected[i]);
    }
    EXPECT_EQ(IncomingLoadNow().cost, 0);
}

std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

// Queues a batch of messages on a thread of its own, as a connection thread does, and waits
// for it.
void QueueFromAnotherThread(std::vector<std::string> messages) {
    struct Batch {
        std::vector<Text> lines;
        static void* Run(void* argument) {
            AddIncomingBatch(7, static_cast<Batch*>(argument)->lines);
            return nullptr;
        }
    } batch;
    for (const std::string& message : messages) batch.lines.push_back(Latin1Text(message));
    Thread* thread = CreateThread(Batch::Run, &batch);
    ASSERT_NE(thread, nullptr);
    WaitThread(thread);
    ReleaseThread(thread);
}

TEST(Incoming, OnlyTheFirstRecordsAfterADrainThatLeftTheQueueEmptyWakeTheMainThread) {
    ResetReceiver();  // Its drain leaves the queue empty.
    SetIncomingWake(CountWake);
    wakes = 0;
    const struct {
        const char* step;
        std::vector<std::string> queued;  // Queued after the drain, if any.
        int64_t drainChars;               // 0: no drain before.
        int wakesAfter;
    } steps[] = {
        {"into the empty queue", {"a"}, 0, 1},
        {"behind a record not yet shown", {"b", "c"}, 0, 1},
        {"after a drain that left one behind", {"d"}, 1, 1},
        {"after a drain that left the queue empty", {"e"}, INT64_MAX, 2},
        {"nothing but empty lines", {"", ""}, INT64_MAX, 2},
        {"after the empty lines", {"f"}, 0, 3},
    };
    for (const auto& step : steps) {
        if (step.drainChars > 0) TakeIncoming(step.drainChars, [](Incoming&) {});
        QueueFromAnotherThread(step.queued);
        EXPECT_EQ(wakes, step.wakesAfter) << step.step;
    }
    SetIncomingWake(nullptr);
    DrainIncoming();
}

}  // namespace
