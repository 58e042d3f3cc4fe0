#include "receiver/incoming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/wait_until.h"
#include "receiver/quit_flag.h"
#include "receiver/testing/receiver_testing.h"

namespace {

constexpr int32_t kDeadlineMs = 10'000;

// One AddIncoming of a record on a thread of its own, as a connection thread makes it.
struct Append {
    int32_t ip = 0;
    std::vector<std::string> lines;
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
        QueueLines(append->ip, append->lines);
        append->done = true;
        return nullptr;
    }
};

constexpr int kProducers = 8;
constexpr int kLinesEach = 500;

// Queues kLinesEach numbered lines in records of one to five lines each.
void* ProduceLines(void* argument) {
    const auto producer = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    for (int i = 0; i < kLinesEach;) {
        std::vector<std::string> lines;
        for (int end = std::min(kLinesEach, i + 1 + i % 5); i < end; ++i) {
            lines.push_back(std::to_string(i));
        }
        QueueLines(producer, lines);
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
    const std::vector<TakenLine> records = CollectIncoming(kProducers * kLinesEach, kDeadlineMs);
    for (Thread* thread : threads) {
        ASSERT_NE(thread, nullptr);
        WaitThread(thread);
        ReleaseThread(thread);
    }
    ASSERT_EQ(records.size(), static_cast<size_t>(kProducers * kLinesEach));
    std::map<int32_t, int> next;
    for (const TakenLine& record : records) {
        EXPECT_EQ(record.message, std::to_string(next[record.ip]++)) << "producer " << record.ip;
    }
    EXPECT_EQ(next.size(), static_cast<size_t>(kProducers));
    EXPECT_TRUE(DrainIncoming().empty());
    EXPECT_EQ(IncomingLoadNow().cost, 0);
}

TEST(Incoming, ADrainOverAnEmptyQueueDoesNothingAndReleasesTheMutex) {
    ResetReceiver();
    EXPECT_TRUE(DrainIncoming().empty());
    Append append{0x0A000007, {"after"}};
    append.Start();
    const std::vector<TakenLine> records = CollectIncoming(1, kDeadlineMs);
    append.Finish();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ip, 0x0A000007);
    EXPECT_EQ(records[0].message, "after");
}

TEST(Incoming, ARecordAppendedWhileADrainIsShownGoesInAtOnceAndComesWithTheNextDrain) {
    ResetReceiver();
    Append first{1, {"first"}};
    first.Start();
    first.Finish();

    IncomingList taken;
    EXPECT_EQ(TakeIncoming(INT64_MAX, taken), 1u);
    // The drain shows what it took holding no lock: a producer gets in meanwhile.
    Append during{2, {"during"}};
    during.Start();
    EXPECT_TRUE(WaitUntil([&] { return during.done.load(); }, kDeadlineMs));
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().text, "first");

    const std::vector<TakenLine> next = CollectIncoming(1, kDeadlineMs);
    during.Finish();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].message, "during");
}

TEST(Incoming, ARecordAppendedWhileTheDrainHoldsTheMutexWaitsForIt) {
    ResetReceiver();
    Append during{2, {"during"}};
    LockMutex(incomingMutex);
    during.Start();
    Delay(20);  // Gives the producer time to reach the lock; the outcome must not depend on it.
    EXPECT_FALSE(during.done.load());
    UnlockMutex(incomingMutex);
    const std::vector<TakenLine> next = CollectIncoming(1, kDeadlineMs);
    during.Finish();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].message, "during");
}

struct TakeCase {
    const char* name;
    int64_t maxChars;
    size_t taken;  // Records of those queued.
};

TEST(Incoming, ADrainTakesWholeRecordsUntilTheirCharactersReachTheBound) {
    // Three records: one line of 10 characters; lines of 5, 7 and 8; one line of 30.
    const std::vector<std::vector<std::string>> queued = {
        {std::string(10, 'a')},
        {std::string(5, 'b'), std::string(7, 'c'), std::string(8, 'd')},
        {std::string(30, 'e')}};
    const size_t lines[] = {1, 3, 1};
    const size_t chars[] = {10, 20, 30};
    const TakeCase cases[] = {
        {"no bound", INT64_MAX, 3},
        {"bound within the first record", 1, 1},
        {"bound at the end of the first record", 10, 1},
        {"bound inside the record of three lines, which goes whole", 11, 2},
        {"bound past them all", 61, 3},
        {"no characters at all", 0, 0},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReceiver();
        for (const auto& record : queued) QueueLines(1, record);
        IncomingList taken;
        size_t linesTaken = 0;
        for (size_t i = 0; i < c.taken; ++i) linesTaken += lines[i];
        EXPECT_EQ(TakeIncoming(c.maxChars, taken), linesTaken);
        ASSERT_EQ(taken.size(), c.taken);
        size_t i = 0;
        for (const Incoming& record : taken) {
            EXPECT_EQ(record.text.size(), chars[i]);
            EXPECT_EQ(record.ends.size(), lines[i]);
            ++i;
        }
        const IncomingLoad load = IncomingLoadNow();
        EXPECT_EQ(load.records, 3 - c.taken);
        int64_t cost = 0;
        size_t linesLeft = 0;
        for (size_t j = c.taken; j < 3; ++j) {
            cost += IncomingCost(chars[j], lines[j]);
            linesLeft += lines[j];
        }
        EXPECT_EQ(load.lines, linesLeft);
        EXPECT_EQ(load.cost, cost);
    }
}

struct BudgetCase {
    const char* name;
    size_t queued;               // Characters of the one line already waiting (0: none).
    std::vector<size_t> record;  // Characters of each line of the record appended next.
    bool waits;
};

TEST(Incoming, ARecordThatDoesNotFitTheBudgetWaitsForADrainWithoutHoldingTheLock) {
    // The first line's own cost, two more lines' and 10 characters leave the queue exactly full.
    const size_t fullAfterTwo = static_cast<size_t>(kIncomingBudget - 2 * kIncomingRecordCost);
    const size_t fullAfterTen = fullAfterTwo - 10;
    const size_t fullAfterThree = fullAfterTwo - kIncomingRecordCost;
    const BudgetCase cases[] = {
        {"exactly full is still within the budget", fullAfterTen, {10}, false},
        {"one character over the budget", fullAfterTen, {11}, true},
        {"each line of a record costs its share", fullAfterThree, {4, 6}, false},
        {"a record over the budget by one character", fullAfterThree, {5, 6}, true},
        {"too long, but the queue is empty", 0, {static_cast<size_t>(kIncomingBudget) + 5}, false},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReceiver();
        if (c.queued > 0) {
            Append fill{1, {std::string(c.queued, 'q')}};
            fill.Start();
            fill.Finish();
        }
        Append append{2, {}};
        for (const size_t length : c.record) append.lines.emplace_back(length, 'n');
        append.Start();
        if (c.waits) {
            // Still waiting after a while, and the queue can be locked and read meanwhile.
            EXPECT_FALSE(WaitUntil([&] { return append.done.load(); }, 200));
            EXPECT_EQ(IncomingLoadNow().records, 1u);
            EXPECT_EQ(DrainIncoming().size(), 1u);  // The drain makes room.
        }
        const size_t stillQueued = c.queued > 0 && !c.waits ? 1 : 0;
        const std::vector<TakenLine> records =
            CollectIncoming(stillQueued + c.record.size(), kDeadlineMs);
        append.Finish();
        ASSERT_EQ(records.size(), stillQueued + c.record.size());
        for (size_t i = 0; i < c.record.size(); ++i) {
            EXPECT_EQ(records[stillQueued + i].ip, 2);
            EXPECT_EQ(records[stillQueued + i].message.size(), c.record[i]);
        }
    }
}

// Appends records of a hundred one-character lines, as many lines as there are characters in
// the budget, until quit.
void* FloodShortLines(void*) {
    const std::vector<std::string> lines(100, "x");
    for (int64_t i = 0; i < kIncomingBudget && QuitFlag(0) == 0; i += 100) QueueLines(1, lines);
    return nullptr;
}

TEST(Incoming, AFloodOfOneCharacterLinesIsBoundedByWhatEachRecordTakes) {
    ResetReceiver();
    Thread* flood = CreateThread(FloodShortLines, nullptr);
    // The queue stops growing once the producer waits for room.
    size_t before = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const size_t now = IncomingLoadNow().lines;
            const bool still = now > 0 && now == before;
            before = now;
            if (!still) Delay(100);
            return still;
        },
        kDeadlineMs));
    // A queued one-character line costs its character and its share of the record.
    EXPECT_LE(IncomingLoadNow().lines,
              static_cast<size_t>(kIncomingBudget / (1 + kIncomingRecordCost)));
    QuitFlag(1);
    WaitThread(flood);
    ReleaseThread(flood);
}

TEST(Incoming, AWaitingProducerDropsItsLineOnceTheQuitFlagIsSet) {
    ResetReceiver();
    Append fill{1, {std::string(static_cast<size_t>(kIncomingBudget), 'q')}};
    fill.Start();
    fill.Finish();
    Append append{2, {"too late"}};
    append.Start();
    EXPECT_FALSE(WaitUntil([&] { return append.done.load(); }, 200));

    QuitFlag(1);
    EXPECT_TRUE(WaitUntil([&] { return append.done.load(); }, kDeadlineMs));
    append.Finish();
    const std::vector<TakenLine> records = DrainIncoming();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ip, 1);
}

// Returns how many producers wait for room now.
size_t WaitingProducers() { return IncomingLoadNow().waiters; }

// Fills the queue from sender 1 to 100 characters short of its budget, then starts a producer
// for each of lengths, sender 2 on, each once the one before it waits in line.
std::vector<std::unique_ptr<Append>> WaitBehindAlmostFullQueue(std::span<const size_t> lengths) {
    ResetReceiver();
    const size_t almostFull = static_cast<size_t>(kIncomingBudget - kIncomingRecordCost) - 100;
    Append fill{1, {std::string(almostFull, 'q')}};
    fill.Start();
    fill.Finish();
    std::vector<std::unique_ptr<Append>> appends;
    for (const size_t length : lengths) {
        auto append = std::make_unique<Append>();
        append->ip = static_cast<int32_t>(appends.size()) + 2;
        append->lines = {std::string(length, 'n')};
        append->Start();
        const size_t waiting = appends.size() + 1;
        EXPECT_TRUE(WaitUntil([&] { return WaitingProducers() == waiting; }, kDeadlineMs));
        appends.push_back(std::move(append));
    }
    return appends;
}

TEST(Incoming, ProducersWaitingForRoomGetInFirstComeFirstServedLongOnesToo) {
    // Behind a queue all but full, each producer comes once the one before it waits. A short
    // line that would fit at once still waits behind a long one that does not.
    const size_t lengths[] = {static_cast<size_t>(kIncomingBudget / 2), 1, 50, 1};
    auto appends = WaitBehindAlmostFullQueue(lengths);
    EXPECT_FALSE(appends.back()->done.load());

    // One drain lets them all in, in the order they came: their records are in the queue when
    // it returns, before any of their threads has run again.
    EXPECT_EQ(DrainIncoming().size(), 1u);
    const IncomingLoad load = IncomingLoadNow();
    EXPECT_EQ(load.records, std::size(lengths));
    EXPECT_EQ(load.waiters, 0u);
    const std::vector<TakenLine> records = DrainIncoming();
    for (auto& append : appends) append->Finish();
    ASSERT_EQ(records.size(), std::size(lengths));
    for (size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(records[i].ip, static_cast<int32_t>(i) + 2);
        EXPECT_EQ(records[i].message.size(), lengths[i]);
    }
}

TEST(Incoming, ADrainLetsInTheWaitingRecordsThatFitAndTheRestKeepTheirPlaces) {
    // A long record that does not fit yet holds up a short one behind it, drain after drain.
    const size_t lengths[] = {100, static_cast<size_t>(kIncomingBudget) - 50, 1};
    auto appends = WaitBehindAlmostFullQueue(lengths);
    // Each drain takes what is queued; after it, the records queued and the producers waiting.
    struct Step {
        int32_t drainedIp;
        size_t records;
        size_t waiters;
    };
    const Step steps[] = {{1, 1, 2}, {2, 1, 1}, {3, 1, 0}, {4, 0, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.drainedIp);
        const std::vector<TakenLine> taken = DrainIncoming();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].ip, step.drainedIp);
        const IncomingLoad load = IncomingLoadNow();
        EXPECT_EQ(load.records, step.records);
        EXPECT_EQ(load.waiters, step.waiters);
    }
    for (auto& append : appends) append->Finish();
}

TEST(Incoming, EveryProducerWaitingInLineDropsItsLineOnceTheQuitFlagIsSet) {
    ResetReceiver();
    Append fill{1, {std::string(static_cast<size_t>(kIncomingBudget), 'q')}};
    fill.Start();
    fill.Finish();
    std::vector<std::unique_ptr<Append>> appends;
    for (int32_t i = 0; i < 3; ++i) {
        appends.push_back(std::make_unique<Append>());
        appends.back()->ip = i + 2;
        appends.back()->lines = {"too late"};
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

struct EmptyLinesCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> queued;
};

TEST(Incoming, ARecordGoesInWholeInItsOrderWithoutItsEmptyLines) {
    const EmptyLinesCase cases[] = {
        {"between lines", {"one", "", "two", "three"}, {"one", "two", "three"}},
        {"first and last", {"", "", "a", "", ""}, {"a"}},
        {"nothing but empty lines", {"", ""}, {}},
    };
    for (const EmptyLinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReceiver();
        Incoming record = IncomingOf(9, c.lines);
        AddIncoming(record);
        EXPECT_TRUE(record.text.empty());
        EXPECT_TRUE(record.ends.empty());
        const IncomingLoad load = IncomingLoadNow();
        EXPECT_EQ(load.records, c.queued.empty() ? 0u : 1u);
        EXPECT_EQ(load.lines, c.queued.size());
        const std::vector<TakenLine> taken = DrainIncoming();
        ASSERT_EQ(taken.size(), c.queued.size());
        for (size_t i = 0; i < taken.size(); ++i) {
            EXPECT_EQ(taken[i].ip, 9);
            EXPECT_EQ(taken[i].message, c.queued[i]);
        }
        EXPECT_EQ(IncomingLoadNow().cost, 0);
    }
}

TEST(Incoming, AShownRecordGivesItsRoomToTheNextRecordAndNotItsLines) {
    ResetReceiver();
    QueueLines(1, {std::string(1000, 'a'), "b"});
    IncomingList shown;
    TakeIncoming(INT64_MAX, shown);
    ReturnIncoming(shown);
    EXPECT_EQ(IncomingLoadNow().spares, 1u);
    EXPECT_GE(IncomingLoadNow().spareRoom, 1001);

    Incoming record = IncomingOf(2, {"c", "d"});
    AddIncoming(record);
    EXPECT_EQ(IncomingLoadNow().spares, 0u);
    EXPECT_EQ(IncomingLoadNow().spareRoom, 0) << "the room went with the record";
    EXPECT_TRUE(record.text.empty());
    EXPECT_TRUE(record.ends.empty());
    EXPECT_GE(record.text.capacity(), 1001u) << "the producer's next look gets the shown room";
    const std::vector<TakenLine> taken = DrainIncoming();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].ip, 2);
    EXPECT_EQ(taken[0].message, "c");
    EXPECT_EQ(taken[1].message, "d");
}

TEST(Incoming, ShownRecordsOfALooksSizeAreKeptUpToTheirRoomAndAQuietMomentFreesThem) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> records;
        size_t keptAtLeast;
        size_t keptAtMost;
    };
    const std::vector<std::string> small{"x", "y"};
    // Records of nearly a spare's most room each: fewer than these fit in kSpareRoom.
    const std::vector<std::string> large{std::string(kSpareBytes - 64, 'x')};
    const auto fitting = static_cast<size_t>(kSpareRoom / static_cast<int64_t>(kSpareBytes));
    const Case cases[] = {
        {"a few", {small, small, small}, 3, 3},
        {"many: up to the room", std::vector(fitting + 5, large), fitting / 2, fitting},
        {"text larger than a spare's room", {{std::string(kSpareBytes + 1, 'x')}, small}, 1, 1},
        {"more ends than a spare's room",
         {std::vector<std::string>(kSpareBytes / sizeof(uint32_t) + 1, "x"), small},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReceiver();
        // Taken a few at a time, so that the queue has room for each, and given back at once.
        IncomingList shown;
        for (size_t i = 0; i < c.records.size(); ++i) {
            QueueLines(3, c.records[i]);
            if (i % 8 == 7 || i + 1 == c.records.size()) TakeIncoming(INT64_MAX, shown);
        }
        ReturnIncoming(shown);
        EXPECT_TRUE(shown.empty());
        const IncomingLoad load = IncomingLoadNow();
        EXPECT_GE(load.spares, c.keptAtLeast);
        EXPECT_LE(load.spares, c.keptAtMost);
        EXPECT_LE(load.spareRoom, kSpareRoom);
        FreeSpareIncoming();
        EXPECT_EQ(IncomingLoadNow().spares, 0u);
        EXPECT_EQ(IncomingLoadNow().spareRoom, 0);
    }
}

std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

// Queues a record of lines on a thread of its own, as a connection thread does, and waits for
// it.
void QueueFromAnotherThread(const std::vector<std::string>& lines) {
    Append append{7, lines};
    append.Start();
    append.Finish();
}
TEST(Incoming, OnlyTheFirstRecordsAfterADrainThatLeftTheQueueEmptyWakeTheMainThread) {
    ResetReceiver();  // Its drain leaves the queue empty.
    SetIncomingWakes({CountWake, nullptr});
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
        IncomingList taken;
        if (step.drainChars > 0) TakeIncoming(step.drainChars, taken);
        QueueFromAnotherThread(step.queued);
        EXPECT_EQ(wakes, step.wakesAfter) << step.step;
    }
    SetIncomingWakes({});
    DrainIncoming();
}

std::atomic<int> hurries{0};
void CountHurry() { ++hurries; }

TEST(Incoming, TheFirstProducerToFindTheQueueFullHurriesTheMainThreadOncePerDrain) {
    ResetReceiver();
    SetIncomingWakes({nullptr, CountHurry});
    hurries = 0;
    // Appends one record of one line of this length on a thread of its own, which goes on
    // while the record waits for room.
    std::vector<std::unique_ptr<Append>> appends;
    const auto start = [&appends](size_t length) {
        appends.push_back(std::make_unique<Append>());
        appends.back()->ip = static_cast<int32_t>(appends.size());
        appends.back()->lines = {std::string(length, 'w')};
        appends.back()->Start();
    };
    // Two records that fit as they come, up to a queue all but full: no hurry.
    const size_t half = static_cast<size_t>(kIncomingBudget / 2 - kIncomingRecordCost) - 100;
    for (int i = 0; i < 2; ++i) {
        start(half);
        EXPECT_TRUE(WaitUntil([&] { return appends.back()->done.load(); }, kDeadlineMs));
    }
    EXPECT_EQ(hurries, 0) << "while the lines fit";

    // Two producers wait for room: the first one hurries, the second one waits behind it.
    start(300);
    EXPECT_TRUE(WaitUntil([] { return hurries == 1; }, kDeadlineMs)) << "the first waiting";
    start(300);
    EXPECT_TRUE(WaitUntil([] { return WaitingProducers() == 2; }, kDeadlineMs));
    EXPECT_EQ(hurries, 1) << "with two producers waiting";

    // A drain of the oldest record lets both in.
    IncomingList taken;
    TakeIncoming(1, taken);
    EXPECT_TRUE(WaitUntil([] { return WaitingProducers() == 0; }, kDeadlineMs));
    EXPECT_EQ(hurries, 1) << "once the drain let both in";

    // The next producer to find the queue full hurries anew.
    start(half + 1000);
    EXPECT_TRUE(WaitUntil([] { return hurries == 2; }, kDeadlineMs)) << "after the drain";

    SetIncomingWakes({});
    DrainIncoming();
    for (auto& append : appends) append->Finish();
    DrainIncoming();
}

}  // namespace
