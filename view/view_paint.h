// Painting the message view, once for every system: one routine walks the rows on screen and
// tells a surface what to draw, in this order for each row, top down: the selection's
// background, the selected line break's (a space's width past the line's end), the characters
// in three runs (before the selection, inside it, after it), then the caret. Each host
// implements Surface over its toolkit, in the model's coordinates (the viewport's,
// device-independent pixels). Blanks, tabs and characters that take no room in a run are never
// drawn, so every character that shows stands at the x that the rows were broken with.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "view/view_model.h"

namespace view {

// How characters are drawn: in the text's colour, or in the selected text's colour over the
// selection's background.
enum class Ink { Text, Selected };

class Surface {
  public:
    virtual ~Surface() = default;
    // Fills box with the selection's background.
    virtual void FillSelection(const ViewBox& box) = 0;
    // Draws characters[i] with its left at x[i] on the baseline, in ink; never empty.
    virtual void DrawCharacters(std::u16string_view characters, std::span<const double> x,
                                double baseline, Ink ink) = 0;
    // Draws the caret, a bar filling box, in the text's colour.
    virtual void DrawCaret(const ViewBox& box) = 0;
};

// Paints the rows on screen (PaintRows) onto surface, the caret only when caretShown: a host
// blinks it, and one whose system draws a caret of its own never lets the model draw one. A
// paint is when assistive technology hears of changes: nowMs, the host's clock in
// milliseconds, goes to Painted.
void Paint(ViewModel& model, Surface& surface, bool caretShown, int64_t nowMs);

// Paints one row that PaintRows gave, as Paint does.
void PaintOneRow(const ViewModel& model, const PaintRow& row, Surface& surface, bool caretShown);

}  // namespace view
