// What assistive technology is told of new lines while the message view has the keyboard focus,
// since a screen reader does not speak text that the user did not cause to appear. At a calm
// pace each line is told itself, as it is shown; while lines come faster, a short count ("40 new
// lines") is told at most once every kSummaryGapMs, never an utterance per line. Nothing is
// told of lines that came while the view had no focus.
//
// The host hands over the text store and whether the view has the focus on each of its notices
// to assistive technology, asks what to announce, and asks again at DueMs while lines wait.
// Times are the host's milliseconds, passed in: the policy keeps no clock. System-free; one
// thread (the main thread) owns an announcer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/text_store.h"

namespace view {

// At most one announcement of lines every kAnnounceGapMs, so that one line is not cut off by the
// next; after a count, the next announcement waits kSummaryGapMs.
constexpr int64_t kAnnounceGapMs = 1000;
constexpr int64_t kSummaryGapMs = 3000;
// Up to this many lines waiting are told themselves; more are counted.
constexpr int64_t kLinesTold = 2;
// Of a long line, this many characters are told.
constexpr size_t kToldChars = 500;

struct Announcer {
    bool listening = false;  // the view has the focus
    int64_t linesSeen = 0;   // complete lines of the store looked at, counted from its start
    int64_t waiting = 0;     // complete lines not told yet
    std::vector<std::u16string> texts;  // the first kLinesTold of them
    bool told = false;                  // something was told since the focus came
    int64_t toldAtMs = 0;               // when it was last told
    bool toldCount = false;             // and whether it was a count
};

// Takes in the lines completed in store since the last call, while the view has the focus;
// when the focus comes, what the store holds is no news, and when it goes, nothing waiting is
// told.
void TakeLines(Announcer& announcer, const TextStore& store, bool focused);

// The store's text was replaced (emptied): what it holds now is no news.
void Restart(Announcer& announcer, const TextStore& store);

// What to announce at nowMs, if anything; what it tells no longer waits.
std::optional<std::u16string> Announce(Announcer& announcer, int64_t nowMs);

// When lines that wait may be told (Announce then gives them), or none when nothing waits.
std::optional<int64_t> DueMs(const Announcer& announcer);

// The count told for lines: "1 new line", "40 new lines".
std::u16string CountText(int64_t lines);

}  // namespace view
