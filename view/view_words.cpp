#include "view/view_words.h"

#include <algorithm>

namespace view {

namespace {

bool IsWordCharacter(char16_t c) {
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
        return true;
    }
    // Latin-1's letters and numbers: ª ² ³ µ ¹ º ¼ ½ ¾ and À to ÿ but × and ÷.
    return c == u'_' || c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 ||
           c == 0xBA || (c >= 0xBC && c <= 0xBE) ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c > 0xFF;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return IsWordCharacter(c) && !IsDigit(c) && c != u'_'; }

// Whether the character at position belongs to a word. As in the Unicode word rules, a full stop,
// comma, semicolon or apostrophe between two digits joins a number (127.0.0.1, 1,000), and a
// full stop, colon or apostrophe between two letters joins a word (example.org, don't).
bool InWord(const TextStore& store, int64_t position) {
    const char16_t c = store.At(position);
    if (IsWordCharacter(c)) return true;
    if (position == store.Head() || position + 1 >= store.End()) return false;
    const char16_t before = store.At(position - 1);
    const char16_t after = store.At(position + 1);
    if (IsDigit(before) && IsDigit(after)) {
        return c == u'.' || c == u',' || c == u';' || c == u'\'';
    }
    if (IsLetter(before) && IsLetter(after)) return c == u'.' || c == u':' || c == u'\'';
    return false;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::pair<int64_t, int64_t> WordAround(const TextStore& store, int64_t position) {
    const int64_t head = store.Head();
    const int64_t end = store.End();
    position = std::clamp(position, head, end);
    if (position == end || store.At(position) == u'\n') {
        if (position == head || !InWord(store, position - 1)) {
            return {position, position};
        }
        --position;
    }
    if (!InWord(store, position)) return {position, position + 1};
    int64_t from = position;
    int64_t to = position + 1;
    while (from > head && InWord(store, from - 1)) --from;
    while (to < end && InWord(store, to)) ++to;
    return {from, to};
}

int64_t NextWordStart(const TextStore& store, int64_t position) {
    const int64_t end = store.End();
    if (position >= end) return end;
    if (InWord(store, position)) {
        while (position < end && InWord(store, position)) ++position;
    } else if (!IsBlank(store.At(position))) {
        ++position;
    }
    while (position < end && IsBlank(store.At(position))) ++position;
    return position;
}

int64_t PreviousWordStart(const TextStore& store, int64_t position) {
    const int64_t head = store.Head();
    while (position > head && IsBlank(store.At(position - 1))) --position;
    if (position > head && InWord(store, position - 1)) {
        while (position > head && InWord(store, position - 1)) --position;
    } else if (position > head) {
        --position;
    }
    return position;
}

}  // namespace view
