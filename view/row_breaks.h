// Where the rows of a wrapped line start, and where each character of a row stands. Every
// character the view shows is one of U+0001 to U+00FF (others measure as a wide letter), with
// no shaping between them, so a row's width is the sum of its characters' advances as they
// advance in a run, tabs advancing to the next tab stop from the row's start. The painter places
// every character at the x given here, so what is broken and what is painted cannot disagree.
//
// A row may break after a space, a tab, a hyphen-minus or a slash (paths, URLs and compound
// words); it breaks after the last of those that fits, and a run without one that does not fit
// breaks anywhere. Spaces and tabs at a row's end may pass the width; hyphens and slashes fit.
// System-free, any thread.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "view/text_store.h"

namespace view {

// Where a text document puts its tab stops when none is set: every 80 pixels.
constexpr double kTabStop = 80;

struct Advances {
    std::array<double, 256> of{};  // by character code; a tab's and a line feed's are unused
    double wide = 0;               // any character above U+00FF
    double tabStop = kTabStop;     // distance between tab stops, greater than 0
};

// The x after character c that starts at x, within a row.
inline double AdvanceX(const Advances& advances, char16_t c, double x) {
    if (c == u'\t') return (std::floor(x / advances.tabStop + 1e-9) + 1) * advances.tabStop;
    return x + (c < 256 ? advances.of[c] : advances.wide);
}

// Whether a row may break after c.
inline bool BreaksAfter(char16_t c) { return c == u' ' || c == u'\t' || c == u'-' || c == u'/'; }

// Breaks the characters from `from` to `end` of the store (within one line starting at
// lineStart, `from` being a row start) into rows of at most width, and appends each row's start,
// as an offset from lineStart, to rows, `from` first.
void BreakRows(const TextStore& store, int64_t lineStart, int64_t from, int64_t end,
               const Advances& advances, double width, std::vector<int32_t>& rows);

}  // namespace view
