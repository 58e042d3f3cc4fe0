// The message view as its window paints it: at widths from 60 to 1,600 pixels, every wrapped
// line is painted whole, and nothing is painted in the last two pixels before the scroll bar,
// where a row that the breaker measured short would show first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/gadgets.h"
#include "platform/gui/text_area.h"
#include "platform/gui/win32/gadget.h"
#include "platform/gui/win32/message_view.h"
#include "platform/gui/win32/testing/dib.h"

namespace {

// Lines with tabs, long unbreakable runs, paths, numbers and punctuation, each ending in a line
// break, so that wrapping meets many kinds of break at every width.
const char16_t* const kLines[] = {
    u"[From 127.0.0.1]\tbuild #23 finished: 212 tests passed in 299 ms\tstatus=ok\n",
    u"[From 10.0.0.7]\tone two three four five six seven eight nine ten eleven twelve\n",
    u"[From 192.168.1.20]\tx\ty\tz\tw\tv\tu\tt\ts\tr\tq\tp\to\tn\tm\n",
    u"[From 127.0.0.1]\tWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n",
    u"[From 127.0.0.1]\tGET /usr/local/share/doc/harkenwire/README.md a-hyphenated-list\n",
};

// The view's client area as painted, one 32-bit pixel each.
std::vector<uint32_t> Painted(HWND view, int width, int height) {
    // Renders the view into a DIB through WM_PRINTCLIENT, so the pixels come from the view's own
    // Paint and not from the screen.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    uint32_t* pixels = nullptr;
    HBITMAP bitmap = MakeDib(dc, width, height, &pixels);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // GDI may batch drawing, so it is flushed before the pixels are read.
    GdiFlush();
    // Copied before the bitmap is deleted; the test reads pixel (x, y) at y * width + x.
    std::vector<uint32_t> copy(pixels, pixels + width * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return copy;
}

TEST(MessageViewTest, NoRowIsPaintedIntoTheLastPixelsBeforeTheScrollBar) {
    Gadget* window = CreateWindow(u"Harkenwire", 0, 0, 1700, 1000);
    Gadget* text = CreateTextArea(0, 0, 200, 900, window, TextAreaWordWrap | TextAreaReadOnly);
    for (const char16_t* line : kLines) AddText(text, line);
    const uint32_t background = GetSysColor(COLOR_WINDOW);
    // COLORREF keeps red in its low byte, while a 32-bit pixel holds red in bits 16 to 23, so the
    // channels are repacked; the comparison masks off the top byte.
    const uint32_t backgroundPixel =
        (GetRValue(background) << 16) | (GetGValue(background) << 8) | GetBValue(background);
    int widths = 0;
    // Each width is nine eighths of the last, with integer division: 60, 67, 75, 84 and so on, up
    // to 1,600, which gives more than the 20 widths the last check asks for.
    for (int width = 60; width <= 1600; width = width * 9 / 8) {
        SCOPED_TRACE(width);
        SetWindowPos(text->hwnd, nullptr, 0, 0, width, 900, SWP_NOMOVE | SWP_NOZORDER);
        RECT client{};
        GetClientRect(text->hwnd, &client);
        // Model() flushes, so the rows are laid out for the width just set.
        view::ViewModel& model = text->view->Model();
        const std::vector<view::PaintRow> rows = PaintRows(model);
        // All rows must fit in the 900-pixel height; otherwise rows off screen would go unchecked.
        ASSERT_LT(rows.back().top + model.metrics.rowHeight, client.bottom)
            << "every row on screen";
        const std::vector<uint32_t> pixels = Painted(text->hwnd, client.right, client.bottom);
        int inked = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                // Any pixel that is not the background counts as ink.
                if ((pixels[y * client.right + x] & 0xFFFFFF) == backgroundPixel) continue;
                ++inked;
                // The last two columns, client.right - 2 and client.right - 1, must stay clear at
                // every width.
                EXPECT_LT(x, client.right - 2) << "ink at " << x << ", " << y;
            }
        }
        EXPECT_GT(inked, 0) << "the text is painted";
        ++widths;
    }
    EXPECT_GT(widths, 20);
}

}  // namespace
