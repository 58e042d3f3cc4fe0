/*
 * Tests EventQueue's ordering, merging and limit. Take gives events oldest first and nothing when
 * the queue is empty. A TimerTick, WindowMove, WindowSize or GadgetAction posted while an event of
 * the same kind from the same source is waiting replaces that event's data in place instead of
 * adding an entry. A queue that already holds kEventQueueLimit events drops new events that do not
 * merge. Each test builds its own queue, and TakeAll drains it.
 */
#include "platform/gui/event_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/events.h"

namespace {

// Four distinct objects, so each has its own address and counts as a separate source.
const int clearButton = 0;  // Stand-ins for event sources; only their addresses matter.
const int exitButton = 0;
const int timer = 0;
const int window = 0;

// Takes until Take returns an empty optional, so the queue is empty afterwards and the events come
// back in the order Take gave them.
std::vector<Event> TakeAll(EventQueue& queue) {
    std::vector<Event> taken;
    while (auto event = queue.Take()) taken.push_back(*event);
    return taken;
}

TEST(EventQueueTest, GivesEventsOldestFirstAndNothingWhenEmpty) {
    EventQueue queue;
    EXPECT_FALSE(queue.Take());
    queue.Post({GadgetAction, &clearButton, 0});
    queue.Post({TimerTick, &timer, 1});
    queue.Post({WindowClose, &window, 0});
    const std::vector<Event> taken = TakeAll(queue);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].id, GadgetAction);
    EXPECT_EQ(taken[1].id, TimerTick);
    EXPECT_EQ(taken[2].id, WindowClose);
    EXPECT_FALSE(queue.Take());
}

// The second press merges into the waiting one, so Size stays 1. After Take the queue is empty, so
// the third press is a new entry, and Size is 1 again.
TEST(EventQueueTest, TwoClearPressesBeforeTheFirstIsTakenGiveOneEvent) {
    EventQueue queue;
    queue.Post({GadgetAction, &clearButton, 0});
    queue.Post({GadgetAction, &clearButton, 0});
    EXPECT_EQ(queue.Size(), 1u);
    // Once taken, the next press is news again.
    ASSERT_TRUE(queue.Take());
    queue.Post({GadgetAction, &clearButton, 0});
    EXPECT_EQ(queue.Size(), 1u);
}

// Trace: tick 1 goes first and the exit action second. Ticks 2 and 3 each merge into the first
// entry, which stays in front and ends with data 3. So two events come out: tick(3), then the
// action.
TEST(EventQueueTest, MergedEventKeepsItsPlaceAndTakesTheNewData) {
    EventQueue queue;
    queue.Post({TimerTick, &timer, 1});
    queue.Post({GadgetAction, &exitButton, 0});
    queue.Post({TimerTick, &timer, 2});
    queue.Post({TimerTick, &timer, 3});
    const std::vector<Event> taken = TakeAll(queue);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].id, TimerTick);
    EXPECT_EQ(taken[0].data, 3);
    EXPECT_EQ(taken[1].id, GadgetAction);
}

TEST(EventQueueTest, MergesOnlyItsFourKindsAndOnlyFromTheSameSource) {
    struct Case {
        const char* name;
        int32_t id;
        const void* secondSource;
        size_t waiting;
    };
    const Case cases[] = {
        {"ticks merge", TimerTick, &timer, 1},
        {"one button's actions merge", GadgetAction, &clearButton, 1},
        {"moves merge", WindowMove, &window, 1},
        {"sizes merge", WindowSize, &window, 1},
        {"another button's action stays", GadgetAction, &exitButton, 2},
        {"close requests stay", WindowClose, &window, 2},
        {"menu requests stay", GadgetMenu, &window, 2},
        {"menu actions stay", MenuAction, &window, 2},
        {"activations stay", WindowActivate, &window, 2},
        {"selections stay", GadgetSelect, &window, 2},
        {"focus losses stay", GadgetLostFocus, &window, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventQueue queue;
        // For GadgetAction the first post is from clearButton, so the clearButton case has one
        // source and merges, and the exitButton case has two sources and stays. Every other kind
        // posts twice from one source, so only the kind decides.
        const void* firstSource = c.id == GadgetAction ? &clearButton : c.secondSource;
        queue.Post({c.id, firstSource, 1});
        queue.Post({c.id, c.secondSource, 2});
        EXPECT_EQ(queue.Size(), c.waiting);
    }
}

// One tick plus kEventQueueLimit - 1 menu requests fill the queue exactly, since GadgetMenu never
// merges. The WindowClose is then dropped, and tick 7 merges into the front tick. The last event
// is the menu request with data kEventQueueLimit - 1.
TEST(EventQueueTest, LosesEventsBeyondTheLimitButStillMergesIntoWaitingOnes) {
    EventQueue queue;
    queue.Post({TimerTick, &timer, 1});
    for (size_t i = 1; i < kEventQueueLimit; ++i) {
        queue.Post({GadgetMenu, &window, static_cast<int32_t>(i)});
    }
    ASSERT_EQ(queue.Size(), kEventQueueLimit);
    queue.Post({WindowClose, &window, 0});  // lost
    queue.Post({TimerTick, &timer, 7});     // merged, so not lost
    EXPECT_EQ(queue.Size(), kEventQueueLimit);
    const std::vector<Event> taken = TakeAll(queue);
    EXPECT_EQ(taken.front().data, 7);
    EXPECT_EQ(taken.back().id, GadgetMenu);
    EXPECT_EQ(taken.back().data, static_cast<int32_t>(kEventQueueLimit - 1));
}

}  // namespace
