// Where the rows of a wrapped line start. Every character the view shows is one of U+0001 to
// U+00FF (others measure as a wide letter), with no shaping between them, so a row's width is
// the sum of its characters' advances, tabs advancing to the next tab stop from the row's start.
// A row breaks after the last space or tab that fits; a run without one that does not fit
// breaks anywhere. Spaces and tabs at a row's end may pass the width. Qt-free, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/text_store.h"

struct Advances {
    std::array<double, 256> of{};  // by character code; a tab's entry is unused
    double wide = 0;               // any character above U+00FF
    double tabStop = 80;           // distance between tab stops, greater than 0
};

// Breaks the characters from `from` to `end` of the store (within one line starting at
// lineStart, `from` being a row start) into rows of at most width, and appends each row's start,
// as an offset from lineStart, to rows, `from` first.
void BreakRows(const TextStore& store, int64_t lineStart, int64_t from, int64_t end,
               const Advances& advances, double width, std::vector<int32_t>& rows);
