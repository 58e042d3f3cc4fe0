// Measuring a font for the message view's model and drawing the model's paint routine
// (view/view_paint.h) with GDI. The model breaks rows with the advances measured here and says
// where each character stands; the surface places every character at that x, so breaking and
// painting cannot disagree. The model counts in device-independent pixels (96 to the inch);
// the window's pixels are that times scale. Main thread only.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/gui/win32/windows_api.h"
#include "view/view_model.h"
#include "view/view_paint.h"

// The metrics of font at scale (the window's dots per inch / 96), for the model: each
// character's advance as GDI advances it in a run, the row height and the ascent.
view::ViewMetrics MeasureFont(HDC dc, HFONT font, double scale);

struct RowColours {
    COLORREF text;
    COLORREF selectedText;
    COLORREF selectedBackground;
};

// Draws on dc, over a background already filled and with the font selected into it; restores
// what it changed in dc when it goes. The caret is the system's, so it draws none.
class GdiSurface final : public view::Surface {
  public:
    GdiSurface(HDC dc, double scale, const RowColours& colours);
    ~GdiSurface() override;
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

    void FillSelection(const view::ViewBox& box) override;
    void DrawCharacters(std::u16string_view characters, std::span<const double> x, double baseline,
                        view::Ink ink) override;
    void DrawCaret(const view::ViewBox&) override {}

  private:
    int Pixel(double dips) const;

    HDC dc_;
    double scale_;
    RowColours colours_;
    HBRUSH highlight_;
    UINT oldAlign_;
    int oldMode_;
    std::vector<INT> steps_;
};
