#include "view/view_announcer.h"

#include <algorithm>

namespace view {

namespace {

// Complete lines, those that end in a line break, counted from the store's start.
int64_t CompleteLines(const TextStore& store) {
    return store.LinesTrimmed() + store.LineCount() - 1;
}

// The text of a complete line named by its count from the store's start, at most kToldChars of
// it; empty when it is no longer held.
std::u16string ToldText(const TextStore& store, int64_t line) {
    const int64_t held = line - store.LinesTrimmed();
    if (held < 0 || held >= store.LineCount()) return {};
    const int64_t from = store.LineStart(held);
    const int64_t to = std::min(store.LineEnd(held), from + static_cast<int64_t>(kToldChars));
    return store.Text(from, to);
}

void Forget(Announcer& announcer) {
    announcer.waiting = 0;
    announcer.texts.clear();
}

}  // namespace

void TakeLines(Announcer& announcer, const TextStore& store, bool focused) {
    const int64_t complete = CompleteLines(store);
    if (focused != announcer.listening) {
        announcer.listening = focused;
        announcer.linesSeen = complete;
        announcer.told = false;
        Forget(announcer);
        return;
    }
    if (!focused) return;
    // Trimming keeps the count; fewer than before means emptied since, and all held is new.
    if (complete < announcer.linesSeen) announcer.linesSeen = 0;
    for (; announcer.linesSeen < complete; ++announcer.linesSeen) {
        if (announcer.waiting >= kLinesTold) {
            // Counted from here on, never read.
            announcer.waiting += complete - announcer.linesSeen;
            announcer.linesSeen = complete;
            break;
        }
        announcer.texts.push_back(ToldText(store, announcer.linesSeen));
        ++announcer.waiting;
    }
}

void Restart(Announcer& announcer, const TextStore& store) {
    announcer.linesSeen = CompleteLines(store);
    Forget(announcer);
}

std::optional<int64_t> DueMs(const Announcer& announcer) {
    if (!announcer.listening || announcer.waiting == 0) return std::nullopt;
    if (!announcer.told) return 0;
    return announcer.toldAtMs + (announcer.toldCount ? kSummaryGapMs : kAnnounceGapMs);
}

std::optional<std::u16string> Announce(Announcer& announcer, int64_t nowMs) {
    const std::optional<int64_t> due = DueMs(announcer);
    if (!due || nowMs < *due) return std::nullopt;
    std::u16string text;
    const bool count = announcer.waiting > kLinesTold;
    if (count) {
        text = CountText(announcer.waiting);
    } else {
        for (const std::u16string& line : announcer.texts) {
            if (line.empty()) continue;  // an empty line says nothing
            if (!text.empty()) text += u'\n';
            text += line;
        }
    }
    Forget(announcer);
    if (text.empty()) return std::nullopt;
    announcer.told = true;
    announcer.toldAtMs = nowMs;
    announcer.toldCount = count;
    return text;
}

std::u16string CountText(int64_t lines) {
    const std::string digits = std::to_string(lines);
    return std::u16string(digits.begin(), digits.end()) +
           (lines == 1 ? u" new line" : u" new lines");
}

}  // namespace view
