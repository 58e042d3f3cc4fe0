// When new lines are told to assistive technology, and what is told: each case is a run of
// steps, each appending text to a store and then, at its time, asking the announcer.
#include "view/view_announcer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace view {

namespace {

// Builds count copies of text, each ending in a line break, so every copy is a complete line the
// announcer can take. Lines(40) gives 40 lines, and a count of 0 gives an empty string.
std::u16string Lines(int count, std::u16string_view text = u"[From 10.0.0.7]\tline") {
    std::u16string lines;
    for (int i = 0; i < count; ++i) (lines += text) += u'\n';
    return lines;
}

// One moment of a case. Append goes into the store, TakeLines runs with focused, Announce at ms
// must give told, and DueMs must then give due. By default the view has the focus and nothing is
// due.
struct Step {
    int64_t ms;
    std::u16string append;
    std::optional<std::u16string> told;  // what is announced then
    bool focused = true;
    std::optional<int64_t> due = std::nullopt;  // DueMs afterwards
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const std::u16string kLine = u"[From 10.0.0.7]\tabc";

// The flood case, traced: the 40 lines at 100 exceed kLinesTold, so a count is told. After that
// the next turn is 100 + kSummaryGapMs = 3100, and 100 + 2800 + 100 = 3000 lines are counted then.
// The calm line at 5000 still waits until 3100 + 3000 = 6100. After a line is told, the gap is
// kAnnounceGapMs again, so 7100 is on time.
const std::vector<Case> kCases = {
    {"a line at a calm pace is told itself, sender and text",
     {{0, u"", std::nullopt}, {100, kLine + u"\n", kLine}}},
    {"lines a second apart are each told",
     {{0, u"", std::nullopt},
      {100, u"one\n", u"one"},
      {1100, u"two\n", u"two"},
      {2150, u"three\n", u"three"}}},
    {"a line soon after another waits for its turn, and no longer",
     {{0, u"", std::nullopt},
      {100, u"one\n", u"one"},
      {600, u"two\n", std::nullopt, true, 1100},
      {1099, u"", std::nullopt, true, 1100},
      {1100, u"", u"two", true, std::nullopt}}},
    {"two lines at once are told together",
     {{0, u"", std::nullopt}, {100, u"one\ntwo\n", u"one\ntwo"}}},
    {"a flood is counted, at most every three seconds, and calm lines are told again after",
     {{0, u"", std::nullopt},
      {100, Lines(40), u"40 new lines"},
      {200, Lines(100), std::nullopt, true, 3100},
      {3000, Lines(2800), std::nullopt, true, 3100},
      {3100, Lines(100), u"3000 new lines"},
      {5000, u"calm\n", std::nullopt, true, 6100},
      {6100, u"", u"calm"},
      {7100, u"again\n", u"again"}}},
    {"three lines at once are counted", {{0, u"", std::nullopt}, {100, Lines(3), u"3 new lines"}}},
    {"what the view holds when the focus comes is no news",
     {{0, Lines(5), std::nullopt, false}, {100, u"", std::nullopt}, {200, u"new\n", u"new"}}},
    {"lines that come without the focus are never told",
     {{0, u"", std::nullopt},
      {100, u"one\n", u"one"},
      {200, u"two\n", std::nullopt, true, 1100},
      {300, u"three\n", std::nullopt, false, std::nullopt},
      {1200, u"", std::nullopt, false, std::nullopt},
      {1300, u"", std::nullopt, true, std::nullopt},
      {1400, u"four\n", u"four"}}},
    {"an unfinished line waits for its line break",
     {{0, u"", std::nullopt}, {100, u"[From 10.0.0.7]\tab", std::nullopt}, {200, u"c\n", kLine}}},
    {"empty lines say nothing, and take no turn",
     {{0, u"", std::nullopt},
      {100, u"\n", std::nullopt},
      {200, u"\nExiting...\n", u"Exiting..."},
      {300, u"\n", std::nullopt, true, 1200}}},
    {"of a long line its first 500 characters are told",
     {{0, u"", std::nullopt},
      {100, std::u16string(2000, u'x') + u"\n", std::u16string(kToldChars, u'x')}}},
};

// Every step follows the host's order: append, take the lines with the focus state, ask what to
// announce, then ask when the next turn is due. A fresh store and announcer per case keep the
// cases apart.
TEST(ViewAnnouncer, TellsLinesAtACalmPaceAndCountsFloods) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TextStore store(1 << 20);
        Announcer announcer;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.ms);
            store.Append(step.append);
            TakeLines(announcer, store, step.focused);
            EXPECT_EQ(Announce(announcer, step.ms), step.told);
            EXPECT_EQ(DueMs(announcer), step.due);
        }
    }
}

TEST(ViewAnnouncer, CountsLinesTrimmedBeforeTheyWereSeenAndStartsAfreshAfterAClear) {
    // A capacity of 64 is far below 100 lines of ten characters, so most lines are trimmed before
    // TakeLines sees them. The count still says 100 because complete lines include the trimmed
    // ones.
    TextStore store(64);
    Announcer announcer;
    TakeLines(announcer, store, true);
    store.Append(Lines(100, u"123456789"));
    TakeLines(announcer, store, true);
    EXPECT_EQ(Announce(announcer, 0), u"100 new lines");

    // Emptied, then lines again, fewer than were there: they are news.
    store.Clear();
    // After Clear the complete count falls below linesSeen, so linesSeen restarts at 0. The one
    // held line is then news, told at 3100, which is past the 0 + kSummaryGapMs due after the
    // count.
    store.Append(u"after\n");
    TakeLines(announcer, store, true);
    EXPECT_EQ(Announce(announcer, 3100), u"after");

    // Replaced by the program: what it holds now is not.
    store.Append(u"waiting\n");
    TakeLines(announcer, store, true);
    store.Clear();
    store.Append(u"replaced\n");
    // Restart drops the waiting line and takes the replaced text as already seen, so nothing is
    // due.
    Restart(announcer, store);
    TakeLines(announcer, store, true);
    EXPECT_EQ(Announce(announcer, 9000), std::nullopt);
    EXPECT_EQ(DueMs(announcer), std::nullopt);
}

// Only exactly 1 takes the singular.
TEST(ViewAnnouncer, CountText) {
    EXPECT_EQ(CountText(1), u"1 new line");
    EXPECT_EQ(CountText(40), u"40 new lines");
    EXPECT_EQ(CountText(1234567), u"1234567 new lines");
}

}  // namespace

}  // namespace view
