// Rows as the painter draws them: for display lines of every kind, at widths from 60 to 1,600
// pixels and at the message font of three dpi, every row painted fits the width (no ink to its
// right), and the next row's first word would not have fitted.
#include "platform/gui/win32/gdi_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/win32/gadget.h"

namespace {

const char16_t* const kLines[] = {
    u"[From 127.0.0.1]\tone two three four five six seven eight nine ten eleven twelve thirteen "
    u"fourteen",
    u"[From 10.0.0.7]\tx\ty\tz\tw\tv\tu\tt\ts\tr\tq\tp\to\tn\tm",
    u"[From 192.168.100.200]\tbuild #23 finished in 299 ms\tstatus=ok",
    u"[From 10.0.0.1]\t\u00A0\u00E9\u00E8\u00EA\u00FF\u00C0\u00D7 \u00B5\u00DF\u00E6\u00F8 "
    u"\u00BF\u00A1\u00AB\u00BB",
    u"[From "
    u"10.0.0.2]\tAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    u"[From 10.0.0.3]\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW      spaces   then more",
};

// Whether any pixel of the bitmap right of column x (exclusive) differs from white.
bool InkRightOf(HDC dc, int x, int width, int height) {
    for (int column = x; column < width; ++column) {
        for (int row = 0; row < height; ++row) {
            if ((GetPixel(dc, column, row) & 0xFFFFFF) != 0xFFFFFF) return true;
        }
    }
    return false;
}

TEST(GdiPainterTest, EveryPaintedRowFitsAndTheNextWordWouldNot) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    constexpr int kCanvasWidth = 1800;
    const RowColours colours{RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 128)};
    int rowsChecked = 0;
    for (UINT dpi : {96u, 120u, 192u}) {
        const HFONT font = MessageFont(dpi);
        const ViewMetrics metrics = MeasureFont(dc, font, dpi);
        const int rowHeight = static_cast<int>(std::ceil(metrics.rowHeight));
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kCanvasWidth, rowHeight);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        for (const char16_t* line : kLines) {
            TextStore store(1 << 16);
            store.Append(line);
            for (int width = 60; width <= 1600; width = width * 5 / 4) {
                SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", width " << width << ", line "
                                                << std::u16string(line).size());
                std::vector<int32_t> rows;
                BreakRows(store, 0, 0, store.End(), metrics.advances, width, rows);
                for (size_t r = 0; r < rows.size(); ++r) {
                    const int64_t from = rows[r];
                    const int64_t to = r + 1 < rows.size() ? rows[r + 1] : store.End();
                    // Spaces and tabs at a row's end may pass the width, and paint nothing.
                    int64_t inked = to;
                    while (inked > from &&
                           (store.At(inked - 1) == u' ' || store.At(inked - 1) == u'\t' ||
                            store.At(inked - 1) == u'\u00A0')) {
                        --inked;
                    }
                    const RECT all{0, 0, kCanvasWidth, rowHeight};
                    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                    PaintRow(dc, store, from, inked, 0, 0, rowHeight, 0, 0, metrics.advances,
                             colours);
                    const double natural = XInRow(store, from, inked, metrics.advances);
                    if (to - from > 1) {
                        EXPECT_LE(natural, width) << "row " << r;
                        EXPECT_FALSE(InkRightOf(dc, width, kCanvasWidth, rowHeight)) << "row " << r;
                    }
                    // The next row's first word would not have fitted after a break; inside
                    // a run without one, not even its next character.
                    if (r + 1 < rows.size()) {
                        const char16_t last = store.At(to - 1);
                        int64_t next = to + 1;
                        if (last == u' ' || last == u'\t') {
                            while (next < store.End() && store.At(next) != u' ' &&
                                   store.At(next) != u'\t') {
                                ++next;
                            }
                        }
                        EXPECT_GT(XInRow(store, from, next, metrics.advances), width)
                            << "row " << r << " could have taken more";
                    }
                    ++rowsChecked;
                }
            }
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(rowsChecked, 500);
}

}  // namespace
