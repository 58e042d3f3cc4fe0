// Measuring and painting a message view's rows with GDI. The model (view/view_model.h) breaks rows
// with the advances measured here and says where each character stands; the painter places
// every character at that x, so breaking and painting cannot disagree. The model counts in
// device-independent pixels (96 to the inch); the window's pixels are that times scale.
// Main thread only.
#pragma once

#include <vector>

#include "platform/gui/win32/windows_api.h"
#include "view/view_model.h"

// The metrics of font at scale (the window's dots per inch / 96), for the model: each character's
// advance as GDI advances it in a run, a tab stop every 80 device-independent pixels as on
// Linux, the row height and the ascent.
view::ViewMetrics MeasureFont(HDC dc, HFONT font, double scale);

struct RowColours {
    COLORREF text;
    COLORREF selectedText;
    COLORREF selectedBackground;
};

// Paints the rows that PaintRows gave, over a background already filled, with the font
// selected into dc: the selection's background, then every character at the model's x, blanks
// and tabs drawn as nothing.
void PaintViewRows(HDC dc, const view::ViewModel& model, const std::vector<view::PaintRow>& rows,
                   double scale, const RowColours& colours);
