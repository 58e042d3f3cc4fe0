#include "view/row_breaks.h"

namespace view {

namespace {

// How far breaking a line has come, carried from one piece of its text to the next.
struct Breaking {
    int64_t at;        // the position of the next character
    int64_t rowStart;  // the start of the row being filled
    double x = 0;
    int64_t lastBreak = -1;  // just after the last break opportunity of this row
    double xAtBreak = 0;
};

}  // namespace

void BreakRows(const TextStore& store, int64_t lineStart, int64_t from, int64_t end,
               const Advances& advances, double width, std::vector<int32_t>& rows) {
    rows.push_back(static_cast<int32_t>(from - lineStart));
    Breaking carried{from, from};
    // A long line is read in pieces, not a character at a time. Each piece works on a copy of
    // the state, which the compiler keeps in registers rather than in the caller's memory.
    store.ForEachPiece(from, end, [&](const char* bytes, size_t count) {
        Breaking b = carried;
        const double right = width;
        for (const char* const last = bytes + count; bytes < last; ++bytes, ++b.at) {
            const char16_t c = static_cast<unsigned char>(*bytes);
            if (c != u' ' && c != u'\t') {
                const double advance = AdvanceX(advances, c, 0);
                // A carried word that fills its new row still breaks before this character. What
                // is carried holds no tab, so its x moves by the x it was carried from.
                while (b.x + advance > right && b.at > b.rowStart) {
                    if (b.lastBreak > b.rowStart) {
                        b.rowStart = b.lastBreak;
                        b.x -= b.xAtBreak;
                    } else {
                        b.rowStart = b.at;
                        b.x = 0;
                    }
                    rows.push_back(static_cast<int32_t>(b.rowStart - lineStart));
                    b.lastBreak = -1;
                }
            }
            b.x = AdvanceX(advances, c, b.x);
            if (BreaksAfter(c)) {
                b.lastBreak = b.at + 1;
                b.xAtBreak = b.x;
            }
        }
        carried = b;
    });
}

}  // namespace view
