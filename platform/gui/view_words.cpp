/*
 * Finds word boundaries in a TextStore for the view: the word around a position, and where the
 * next and previous words start, always within Head() to End(). Word characters are ASCII letters,
 * digits and underscore, Latin-1's letters and numbers, and every character above 0xFF. Only space
 * and tab count as blanks, so a line feed stops like punctuation.
 */
#include "platform/gui/view_words.h"

#include <algorithm>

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

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::pair<int64_t, int64_t> WordAround(const TextStore& store, int64_t position) {
    const int64_t head = store.Head();
    const int64_t end = store.End();
    position = std::clamp(position, head, end);
    // At the end or on a line feed, a word just before still counts: in "ab cd", position 5 steps
    // back to 4 and gives {3, 5}; after a blank it gives an empty range.
    if (position == end || store.At(position) == u'\n') {
        if (position == head || !IsWordCharacter(store.At(position - 1))) {
            return {position, position};
        }
        --position;
    }
    // Punctuation or a blank is a word of its own, one character long.
    if (!IsWordCharacter(store.At(position))) return {position, position + 1};
    int64_t from = position;
    int64_t to = position + 1;
    while (from > head && IsWordCharacter(store.At(from - 1))) --from;
    while (to < end && IsWordCharacter(store.At(to))) ++to;
    return {from, to};
}

int64_t NextWordStart(const TextStore& store, int64_t position) {
    const int64_t end = store.End();
    if (position >= end) return end;
    // A run of word characters is skipped whole, any other non-blank just one, and then the blanks
    // after it.
    if (IsWordCharacter(store.At(position))) {
        while (position < end && IsWordCharacter(store.At(position))) ++position;
    } else if (!IsBlank(store.At(position))) {
        ++position;
    }
    while (position < end && IsBlank(store.At(position))) ++position;
    return position;
}

int64_t PreviousWordStart(const TextStore& store, int64_t position) {
    const int64_t head = store.Head();
    while (position > head && IsBlank(store.At(position - 1))) --position;
    if (position > head && IsWordCharacter(store.At(position - 1))) {
        while (position > head && IsWordCharacter(store.At(position - 1))) --position;
    } else if (position > head) {
        --position;
    }
    return position;
}
