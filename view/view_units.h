// The units that assistive technology reads and moves by in the message view: characters,
// words, rows on screen, lines, pages and the whole text. A word is what Ctrl+Right and
// Ctrl+Left step over (a word or another character, with the blanks after it); a row is a row
// on screen as the text wraps; a line runs to its line break, included; a page is as many rows
// as the view shows, counted from the row at the top of the view.
//
// Positions are absolute, as the store's (view_model.h): a position that old text took with it
// counts as the oldest character held, one past the end as the end. System-free; the thread
// that owns the model.
#pragma once

#include <cstdint>
#include <utility>

#include "view/view_model.h"

namespace view {

enum class ReadingUnit { Character, Word, Row, Line, Page, Document };

// The unit that holds position: from <= position < to. At the end of the text, the unit that
// ends there when it has no end of its own (a row, line, page or the text), else the empty
// unit at the end.
std::pair<int64_t, int64_t> UnitAround(ViewModel& model, ReadingUnit unit, int64_t position);

// Moves position over count starts of units (negative: back), stopping at the text's ends,
// where the end itself counts as a start. Returns how many it passed, with count's sign.
int64_t MoveByUnits(ViewModel& model, ReadingUnit unit, int64_t& position, int64_t count);

}  // namespace view
