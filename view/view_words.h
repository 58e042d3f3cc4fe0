// Words in a text store, for double clicks, Ctrl+arrows and assistive technology: a word is a
// run of letters, digits and '_' (Latin-1 letters included), joined across a full stop between
// digits or letters as the Unicode word rules join them (127.0.0.1, example.org); blanks are
// spaces and tabs.
// Positions are absolute, as the store's. System-free, any thread that owns the store.
#pragma once

#include <cstdint>
#include <utility>

#include "view/text_store.h"

namespace view {

// The word around position, or the one other character there; at a line's end, the word before
// it or nothing.
std::pair<int64_t, int64_t> WordAround(const TextStore& store, int64_t position);
// Where Ctrl+Right and Ctrl+Left go from position.
int64_t NextWordStart(const TextStore& store, int64_t position);
int64_t PreviousWordStart(const TextStore& store, int64_t position);

}  // namespace view
