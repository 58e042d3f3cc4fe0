#include "platform/gui/win32/gdi_painter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTabStop = 80;

int Pixel(double dips, double scale) { return static_cast<int>(std::lround(dips * scale)); }

// Draws the characters from..to of row in colour, each at the model's x.
void DrawRun(HDC dc, const view::ViewModel& model, const view::PaintRow& row, int64_t from,
             int64_t to, double scale, COLORREF colour, std::vector<wchar_t>& chars,
             std::vector<INT>& steps) {
    if (from >= to) return;
    chars.clear();
    steps.clear();
    const view::TextStore& store = model.store;
    const auto xAt = [&](int64_t offset) {
        return Pixel(row.x[static_cast<size_t>(offset - row.from)], scale);
    };
    for (int64_t i = from; i < to; ++i) {
        const char16_t c = store.At(store.Head() + i);
        chars.push_back(c == u'\t' ? L' ' : static_cast<wchar_t>(c));
        steps.push_back(xAt(i + 1) - xAt(i));
    }
    SetTextColor(dc, colour);
    ExtTextOutW(dc, xAt(from), Pixel(row.baseline, scale), 0, nullptr, chars.data(),
                static_cast<UINT>(chars.size()), steps.data());
}

}  // namespace

view::ViewMetrics MeasureFont(HDC dc, HFONT font, double scale) {
    view::ViewMetrics metrics;
    HGDIOBJ old = SelectObject(dc, font);
    INT widths[256] = {};
    if (GetCharWidth32W(dc, 0, 255, widths)) {
        for (size_t c = 1; c < 256; ++c) metrics.advances.of[c] = widths[c] / scale;
    }
    INT wide = 0;
    GetCharWidth32W(dc, u'W', u'W', &wide);
    metrics.advances.wide = wide / scale;
    metrics.advances.tabStop = kTabStop;
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    metrics.rowHeight = std::max<LONG>(1, text.tmHeight) / scale;
    metrics.ascent = text.tmAscent / scale;
    SelectObject(dc, old);
    return metrics;
}

void PaintViewRows(HDC dc, const view::ViewModel& model, const std::vector<view::PaintRow>& rows,
                   double scale, const RowColours& colours) {
    const int rowHeight = Pixel(model.metrics.rowHeight, scale);
    HBRUSH highlight = CreateSolidBrush(colours.selectedBackground);
    const UINT oldAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    std::vector<wchar_t> chars;
    std::vector<INT> steps;
    for (const view::PaintRow& row : rows) {
        const auto xAt = [&](int64_t offset) {
            return Pixel(row.x[static_cast<size_t>(offset - row.from)], scale);
        };
        const int top = Pixel(row.top, scale);
        if (row.selFrom < row.selTo) {
            const RECT selected{xAt(row.selFrom), top, xAt(row.selTo), top + rowHeight};
            FillRect(dc, &selected, highlight);
        }
        if (row.breakSelected) {
            // The selected line break, as a space's width past the line's end.
            const int left = Pixel(row.x.back(), scale);
            const RECT selected{left, top, left + Pixel(model.metrics.advances.of[u' '], scale),
                                top + rowHeight};
            FillRect(dc, &selected, highlight);
        }
        DrawRun(dc, model, row, row.from, row.selFrom, scale, colours.text, chars, steps);
        DrawRun(dc, model, row, row.selFrom, row.selTo, scale, colours.selectedText, chars, steps);
        DrawRun(dc, model, row, row.selTo, row.to, scale, colours.text, chars, steps);
    }
    SetBkMode(dc, oldMode);
    SetTextAlign(dc, oldAlign);
    DeleteObject(highlight);
}
