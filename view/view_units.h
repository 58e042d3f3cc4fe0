// What assistive technology reads in the message view, the same for every system's reader.
//
// The units it reads and moves by: characters, words, rows on screen, lines, pages and the
// whole text. A word is what Ctrl+Right and Ctrl+Left step over (a word or another character,
// with the blanks after it); a word alone is the word without those blanks, the one other
// character there, or a line break; a row is a row on screen as the text wraps; a line runs to
// its line break, included; a page is as many rows as the view shows, counted from the row at
// the top of the view. Besides: the text on screen, the boxes that show a range, searching, and
// the text with Windows' line breaks.
//
// Positions are absolute, as the store's (view_model.h): a position that old text took with it
// counts as the oldest character held, one past the end as the end. System-free; the thread
// that owns the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view/view_model.h"

namespace view {

enum class ReadingUnit { Character, WordAlone, Word, Row, Line, Page, Document };

// The unit that holds position: from <= position < to. At the end of the text, the unit that
// ends there when it has no end of its own (a row, line, page or the text), else the empty
// unit at the end.
std::pair<int64_t, int64_t> UnitAround(ViewModel& model, ReadingUnit unit, int64_t position);

// The same by offsets (0 for the oldest character held), for readers that count so.
std::pair<int64_t, int64_t> UnitAtOffset(ViewModel& model, ReadingUnit unit, int64_t offset);

// Moves position over count starts of units (negative: back), stopping at the text's ends,
// where the end itself counts as a start. Returns how many it passed, with count's sign.
int64_t MoveByUnits(ViewModel& model, ReadingUnit unit, int64_t& position, int64_t count);

// The text on screen: from the start of the top row to the end of the bottom one, rows that
// show only in part included.
std::pair<int64_t, int64_t> VisibleRange(ViewModel& model);

// The boxes, in the viewport's coordinates, that show the text from start to end: the caret's
// for an empty range, else one for each row on screen that holds some of it.
std::vector<ViewBox> RangeBoxes(ViewModel& model, int64_t start, int64_t end);

// Scrolls the range from start to end into view, its first row to the top of the view or its
// last row to the bottom.
void ScrollIntoView(ViewModel& model, int64_t start, int64_t end, bool alignToTop);

// The first place (or, backward, the last) from start to end that holds wanted, where each line
// break may be asked for as carriage return and line feed; ignoring case, a letter matches its
// capital in ISO 8859-1 and what the system's lower case makes of a few others.
std::optional<std::pair<int64_t, int64_t>> FindText(const ViewModel& model, int64_t start,
                                                    int64_t end, std::u16string_view wanted,
                                                    bool backward, bool ignoreCase);

// Text with each line break as carriage return and line feed, as Windows' edit controls and
// clipboard give it: of the text from start to end at most limit characters (negative: all),
// never half a line break; of the whole text, how long it is; and any text so.
std::u16string CrLfText(const ViewModel& model, int64_t start, int64_t end, int64_t limit);
int64_t CrLfLength(const ViewModel& model);
std::u16string WithCrLf(std::u16string_view text);

}  // namespace view
