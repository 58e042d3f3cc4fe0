#include "view/row_breaks.h"

namespace view {

void BreakRows(const TextStore& store, int64_t lineStart, int64_t from, int64_t end,
               const Advances& advances, double width, std::vector<int32_t>& rows) {
    rows.push_back(static_cast<int32_t>(from - lineStart));
    int64_t rowStart = from;
    double x = 0;
    int64_t lastBreak = -1;  // just after the last break opportunity of this row
    double xAtBreak = 0;
    for (int64_t i = from; i < end; ++i) {
        const char16_t c = store.At(i);
        if (c != u' ' && c != u'\t') {
            const double advance = AdvanceX(advances, c, 0);
            // A carried word that fills its new row still breaks before this character. What
            // is carried holds no tab, so its x moves by the x it was carried from.
            while (x + advance > width && i > rowStart) {
                if (lastBreak > rowStart) {
                    rowStart = lastBreak;
                    x -= xAtBreak;
                } else {
                    rowStart = i;
                    x = 0;
                }
                rows.push_back(static_cast<int32_t>(rowStart - lineStart));
                lastBreak = -1;
            }
        }
        x = AdvanceX(advances, c, x);
        if (BreaksAfter(c)) {
            lastBreak = i + 1;
            xAtBreak = x;
        }
    }
}

}  // namespace view
