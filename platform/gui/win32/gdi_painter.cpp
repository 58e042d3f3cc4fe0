/*
 * Measures a font for the message view's model and paints the model's rows with GDI. MeasureFont
 * turns GDI's per-character widths into advances in device-independent pixels, which the model
 * breaks rows with. A GdiSurface is made for one paint over a DC that already has the font
 * selected. While it lives, the DC draws with baseline alignment and a transparent background. The
 * surface places each character at the model's x, rounded to pixels, and its destructor restores
 * the DC's alignment and background mode and deletes its brush.
 */
#include "platform/gui/win32/gdi_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

view::ViewMetrics MeasureFont(HDC dc, HFONT font, double scale) {
    HGDIOBJ old = SelectObject(dc, font);
    std::array<double, 256> advances{};
    INT widths[256] = {};
    // Only codes 0 to 255 are measured, and code 0 keeps advance 0 because the loop starts at 1.
    // If the call fails, every advance stays 0. For example, 10 pixels at scale 1.25 is an advance
    // of 8 dips.
    if (GetCharWidth32W(dc, 0, 255, widths)) {
        for (size_t c = 1; c < 256; ++c) advances[c] = widths[c] / scale;
    }
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    SelectObject(dc, old);
    // The height is kept at one pixel or more before scaling, so the row height is never zero.
    return view::FontMetrics(advances, std::max<LONG>(1, text.tmHeight) / scale,
                             text.tmAscent / scale);
}

GdiSurface::GdiSurface(HDC dc, double scale, const RowColours& colours)
    : dc_(dc),
      scale_(scale),
      colours_(colours),
      highlight_(CreateSolidBrush(colours.selectedBackground)),
      oldAlign_(SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP)),
      oldMode_(SetBkMode(dc, TRANSPARENT)) {}

GdiSurface::~GdiSurface() {
    SetBkMode(dc_, oldMode_);
    SetTextAlign(dc_, oldAlign_);
    DeleteObject(highlight_);
}

// Rounds to the nearest pixel: 10.3 dips at scale 1.25 is 12.875, which gives 13.
int GdiSurface::Pixel(double dips) const { return static_cast<int>(std::lround(dips * scale_)); }

void GdiSurface::FillSelection(const view::ViewBox& box) {
    const int top = Pixel(box.y);
    // The bottom is the rounded top plus the rounded height, so boxes of equal height get equal
    // pixel heights wherever they start.
    const RECT selected{Pixel(box.x), top, Pixel(box.x + box.width), top + Pixel(box.height)};
    FillRect(dc_, &selected, highlight_);
}

void GdiSurface::DrawCharacters(std::u16string_view characters, std::span<const double> x,
                                double baseline, view::Ink ink) {
    // Each character's step to the next one drawn, in the window's pixels.
    steps_.assign(characters.size(), 0);
    // Each step is taken between rounded positions, so rounding never adds up along a row. For x
    // of 0, 7.4 and 14.8 at scale 1 the pixels are 0, 7 and 15, giving steps of 7 and 8. The last
    // step stays 0.
    for (size_t i = 0; i + 1 < characters.size(); ++i) steps_[i] = Pixel(x[i + 1]) - Pixel(x[i]);
    SetTextColor(dc_, ink == view::Ink::Selected ? colours_.selectedText : colours_.text);
    ExtTextOutW(dc_, Pixel(x[0]), Pixel(baseline), 0, nullptr,
                reinterpret_cast<const wchar_t*>(characters.data()),
                static_cast<UINT>(characters.size()), steps_.data());
}
