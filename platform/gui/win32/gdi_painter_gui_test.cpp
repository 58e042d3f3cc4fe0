// Rows as GDI paints them: for display lines of every kind, at widths from 60 to 1,600 pixels and
// with the message font at 96, 120 and 192 dots per inch, every row's text fits the width the
// model breaks at, no ink passes the viewport's edge (a last glyph may reach into the margin, as
// its overhang does in any text control), and the next row's first word would not have fitted.
#include "platform/gui/win32/gdi_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/testing/dib.h"

namespace {

std::u16string Latin1Letters() {
    std::u16string text;
    for (char16_t c = 0xA0; c <= 0xFF; ++c) {
        text += c;
        if (c % 9 == 0) text += u' ';
    }
    return text;
}

const std::u16string kLines[] = {
    u"[From 127.0.0.1]\tbuild #23 finished: 212 tests passed in 299 ms\tstatus=ok",
    u"[From 10.0.0.7]\tone two three four five six seven eight nine ten eleven twelve thirteen "
    u"fourteen",
    u"[From 192.168.1.20]\tx\ty\tz\tw\tv\tu\tt\ts\tr\tq\tp\to\tn\tm",
    u"[From 0.0.0.0]\t" + Latin1Letters(),
    u"[From 127.0.0.1]\t" + std::u16string(300, u'A'),
    u"[From 127.0.0.1]\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW ffi fl AV To Wa",
    u"[From 127.0.0.1]\tGET /usr/local/share/doc/harkenwire/README.md from a-very-long-"
    u"hyphenated-list-of-words-without-spaces",
    u"[From 255.255.255.255]\thttps://example.org/a/bb/ccc/dddd/eeeee/ffffff/ggggggg",
    u"[From 127.0.0.1]\t   lots    of     spaces      between       words    ",
    u"[From 127.0.0.1]\t\t\tmore\ttabs\t\there\tand\t\t\tthere\t",
    u"[From 127.0.0.1]\t-/-/-/-- //// ---- x-y/z",
};

bool Blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool BreakAfter(char16_t c) { return Blank(c) || c == u'-' || c == u'/'; }

// A white canvas to paint rows on, its pixels readable.
struct Canvas {
    static constexpr int kWidth = 3400;
    Canvas(HDC dc, int height) : height(height) { bitmap = MakeDib(dc, kWidth, height, &pixels); }
    ~Canvas() { DeleteObject(bitmap); }
    void Clear() { std::fill(pixels, pixels + kWidth * height, 0xFFFFFFu); }
    // Whether any pixel right of column x is not white.
    bool InkRightOf(int x) const {
        GdiFlush();
        for (int row = 0; row < height; ++row) {
            for (int column = std::max(x, 0); column < kWidth; ++column) {
                if ((pixels[row * kWidth + column] & 0xFFFFFF) != 0xFFFFFF) return true;
            }
        }
        return false;
    }
    int height;
    HBITMAP bitmap;
    uint32_t* pixels = nullptr;
};

TEST(GdiPainterTest, EveryPaintedRowFitsAndTheNextWordWouldNot) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    int rowsChecked = 0;
    for (UINT dpi : {96u, 120u, 192u}) {
        const double scale = dpi / 96.0;
        const HFONT font = MessageFont(dpi);
        const view::ViewMetrics metrics = MeasureFont(dc, font, scale);
        const int rowHeight = static_cast<int>(std::ceil(metrics.rowHeight * scale)) + 2;
        Canvas canvas(dc, rowHeight);
        HGDIOBJ oldBitmap = SelectObject(dc, canvas.bitmap);
        HGDIOBJ oldFont = SelectObject(dc, font);
        for (const std::u16string& line : kLines) {
            for (int width = 60; width <= 1600; width = width * 5 / 4) {
                SCOPED_TRACE(testing::Message() << "dpi " << dpi << ", width " << width
                                                << ", line of " << line.size());
                view::ViewModel model(1 << 16, true, true);
                SetMetrics(model, metrics);
                SetViewSize(model, width + 2 * view::kViewMargin, 1e6);
                Append(model, line);
                FlushAppends(model);
                const std::vector<view::PaintRow> rows = PaintRows(model);
                const double right = width + view::kViewMargin;
                for (size_t r = 0; r < rows.size(); ++r) {
                    view::PaintRow row = rows[r];
                    row.top = 0;
                    row.baseline = metrics.ascent;
                    canvas.Clear();
                    {
                        GdiSurface surface(dc, scale, {RGB(0, 0, 0), RGB(0, 0, 0), 0});
                        view::PaintOneRow(model, row, surface, false);
                    }
                    // What is painted fits, trailing blanks aside, which show nothing.
                    int64_t inked = row.to;
                    while (inked > row.from && Blank(line[static_cast<size_t>(inked - 1)])) {
                        --inked;
                    }
                    EXPECT_LE(row.x[static_cast<size_t>(inked - row.from)], right + 1e-9)
                        << "row " << r;
                    EXPECT_FALSE(canvas.InkRightOf(
                        static_cast<int>(std::lround((right + view::kViewMargin) * scale))))
                        << "row " << r;
                    ++rowsChecked;
                    if (r + 1 == rows.size()) continue;
                    // The next row's first word, up to the next break, would not have fitted;
                    // a row broken inside a run without breaks could not take one more letter.
                    double x = row.x.back() - row.x.front();
                    size_t i = static_cast<size_t>(row.to);
                    if (BreakAfter(line[i - 1])) {
                        while (i < line.size() && !Blank(line[i])) {
                            x = AdvanceX(metrics.advances, line[i], x);
                            if (BreakAfter(line[i++])) break;
                        }
                    } else {
                        x = AdvanceX(metrics.advances, line[i], x);
                    }
                    EXPECT_GT(x, width) << "row " << r << " could have taken more";
                }
            }
        }
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(rowsChecked, 1000);
}

TEST(GdiPainterTest, AdvancesAreWhatGdiAdvancesInARun) {
    HDC dc = CreateCompatibleDC(nullptr);
    for (UINT dpi : {96u, 120u, 192u}) {
        const double scale = dpi / 96.0;
        const view::ViewMetrics metrics = MeasureFont(dc, MessageFont(dpi), scale);
        HGDIOBJ old = SelectObject(dc, MessageFont(dpi));
        for (const std::u16string& line : kLines) {
            // Each run between tabs, as GDI lays it out by itself.
            size_t from = 0;
            while (from < line.size()) {
                size_t to = line.find(u'\t', from);
                if (to == std::u16string::npos) to = line.size();
                double sum = 0;
                for (size_t i = from; i < to; ++i) sum += metrics.advances.of[line[i]];
                SIZE run{};
                GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(line.data() + from),
                                      static_cast<int>(to - from), &run);
                EXPECT_NEAR(sum * scale, run.cx, 0.01) << "dpi " << dpi << ", from " << from;
                from = to + 1;
            }
        }
        SelectObject(dc, old);
    }
    DeleteDC(dc);
}

}  // namespace
