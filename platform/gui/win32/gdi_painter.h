// Measuring and painting a message view's rows with GDI. The view breaks rows with the advances
// measured here and the painter places every character at the x that those advances give, so
// breaking and painting cannot disagree. Main thread only.
#pragma once

#include <cstdint>

#include "platform/gui/row_breaks.h"
#include "platform/gui/text_store.h"
#include "platform/gui/win32/windows_api.h"

struct ViewMetrics {
    Advances advances;
    double rowHeight = 0;
    double ascent = 0;
};

// The metrics of font on dc at dpi dots per inch: each character's advance as GDI advances it
// in a run, a tab stop every half inch (a rich-edit control's default), the row height.
ViewMetrics MeasureFont(HDC dc, HFONT font, UINT dpi);

// Returns the x of position inside the row from rowStart, left being the row's start: the sum of
// the advances before it, tabs advancing to the next stop from the row's start.
double XInRow(const TextStore& store, int64_t rowStart, int64_t position, const Advances& advances);

// The colours of a row.
struct RowColours {
    COLORREF text;
    COLORREF background;
    COLORREF selectedText;
    COLORREF selectedBackground;
};

// Paints the characters from `from` to `to` of store as one row with its top at top and its
// start at left, the part from selectFrom to selectTo highlighted, the font already selected
// into dc. Tabs and line breaks paint as space.
void PaintRow(HDC dc, const TextStore& store, int64_t from, int64_t to, double left, int top,
              int rowHeight, int64_t selectFrom, int64_t selectTo, const Advances& advances,
              const RowColours& colours);
