/*
 * Walks the characters once, keeping the row's start, the pen position x, and the last break after
 * a space or tab with the x reached there; when a letter would pass width, the row restarts at
 * that break, carrying the word, or at the letter itself.
 */
#include "platform/gui/row_breaks.h"

#include <cmath>

void BreakRows(const TextStore& store, int64_t lineStart, int64_t from, int64_t end,
               const Advances& advances, double width, std::vector<int32_t>& rows) {
    rows.push_back(static_cast<int32_t>(from - lineStart));
    int64_t rowStart = from;
    double x = 0;
    int64_t lastBreak = -1;  // just after the last space or tab of this row
    double xAtBreak = 0;
    for (int64_t i = from; i < end; ++i) {
        const char16_t c = store.At(i);
        if (c == u' ' || c == u'\t') {
            x = c == u' ' ? x + advances.of[u' ']
                          : (std::floor(x / advances.tabStop + 1e-9) + 1) * advances.tabStop;
            lastBreak = i + 1;
            xAtBreak = x;
            continue;
        }
        const double advance = c < 256 ? advances.of[c] : advances.wide;
        // A carried word that fills its new row still breaks before this character.
        while (x + advance > width && i > rowStart) {
            if (lastBreak > rowStart) {
                rowStart = lastBreak;
                // The carried word keeps its width: with x at 70 and the break at 50, the new row
                // starts at 20.
                x -= xAtBreak;
            } else {
                rowStart = i;
                x = 0;
            }
            rows.push_back(static_cast<int32_t>(rowStart - lineStart));
            lastBreak = -1;
        }
        x += advance;
    }
}
