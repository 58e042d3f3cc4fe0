#include "platform/gui/win32/gdi_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double NextTabStop(double x, double tabStop) {
    return (std::floor(x / tabStop + 1e-9) + 1) * tabStop;
}

}  // namespace

ViewMetrics MeasureFont(HDC dc, HFONT font, UINT dpi) {
    ViewMetrics metrics;
    HGDIOBJ old = SelectObject(dc, font);
    INT widths[256] = {};
    if (GetCharWidth32W(dc, 0, 255, widths)) {
        for (size_t c = 0; c < 256; ++c) metrics.advances.of[c] = widths[c];
    }
    INT wide = 0;
    GetCharWidth32W(dc, u'W', u'W', &wide);
    metrics.advances.wide = wide;
    metrics.advances.tabStop = std::max(1.0, dpi / 2.0);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    metrics.rowHeight = std::max<LONG>(1, text.tmHeight);
    metrics.ascent = text.tmAscent;
    SelectObject(dc, old);
    return metrics;
}

double XInRow(const TextStore& store, int64_t rowStart, int64_t position,
              const Advances& advances) {
    double x = 0;
    for (int64_t i = rowStart; i < position; ++i) {
        const char16_t c = store.At(i);
        if (c == u'\t') {
            x = NextTabStop(x, advances.tabStop);
        } else {
            x += c < 256 ? advances.of[c] : advances.wide;
        }
    }
    return x;
}

void PaintRow(HDC dc, const TextStore& store, int64_t from, int64_t to, double left, int top,
              int rowHeight, int64_t selectFrom, int64_t selectTo, const Advances& advances,
              const RowColours& colours) {
    // Runs of characters without a tab and on one side of a selection edge, each drawn with
    // its characters at the x the advances give, rounded to whole pixels.
    std::vector<wchar_t> chars;
    std::vector<INT> steps;
    double x = 0;
    int64_t i = from;
    while (i < to) {
        const bool selected = i >= selectFrom && i < selectTo;
        const double runX = x;
        chars.clear();
        steps.clear();
        int64_t end = i;
        double previous = std::round(left + x);
        while (end < to && (end >= selectFrom && end < selectTo) == selected) {
            const char16_t c = store.At(end);
            if (c == u'\t') {
                if (end > i) break;
                x = NextTabStop(x, advances.tabStop);
            } else {
                x += c < 256 ? advances.of[c] : advances.wide;
            }
            chars.push_back(c == u'\t' || c == u'\n' ? L' ' : static_cast<wchar_t>(c));
            const double next = std::round(left + x);
            steps.push_back(static_cast<INT>(next - previous));
            previous = next;
            ++end;
            if (c == u'\t') break;
        }
        const RECT box{static_cast<LONG>(std::round(left + runX)), top,
                       static_cast<LONG>(std::round(left + x)), top + rowHeight};
        SetTextColor(dc, selected ? colours.selectedText : colours.text);
        SetBkColor(dc, selected ? colours.selectedBackground : colours.background);
        ExtTextOutW(dc, box.left, top, ETO_OPAQUE, &box, chars.data(),
                    static_cast<UINT>(chars.size()), steps.data());
        i = end;
    }
}
