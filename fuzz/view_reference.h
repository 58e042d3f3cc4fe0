// What the message view's model must show, said as plainly as it can be, to check the model
// against: the text it holds after appends, trims at the capacity, clears and replacements; what
// a reader of assistive technology holds after each notice; whether a row fits its width; and
// the fixed metrics that the fuzzer lays text out with. Nothing here knows the model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text a view of capacity characters holds: every character appended since the last clear,
// of which the oldest whole lines went first whenever an append would pass the capacity, down to
// 7/8 of it; a line longer than that keeps only its newest characters.
struct ReferenceText {
    int64_t capacity = 1;
    std::u16string all;  // Everything appended since the last clear.
    size_t head = 0;     // The oldest character held.

    std::u16string_view Held() const { return std::u16string_view(all).substr(head); }
};

void ReferenceAppend(ReferenceText& text, std::u16string_view added);
// Replaces length characters from offset (negative length: up to the end) by added, keeping
// within the capacity by dropping the end of added. From 0 to the end, this is the clear.
void ReferenceReplace(ReferenceText& text, int64_t offset, int64_t length,
                      std::u16string_view added);

// The text as a reader of assistive technology holds it, told only what the notices say:
// removed characters went from the front, and from insertedFrom on (if not negative) the text
// is new. Returns false when the notice cannot be applied (it removes more than is held, or
// says text is new from past its end).
bool ApplyNotice(std::u16string& mirror, int64_t removed, int64_t insertedFrom,
                 std::u16string_view held);

// Fixed metrics: each character's advance, the tab stop and a row's height.
struct ReferenceMetrics {
    std::array<double, 256> advance{};
    double wide = 0;
    double tabStop = 80;
    double rowHeight = 16;
    double ascent = 12;
};

// The fuzzer's sets of metrics, chosen by index (modulo their count).
const ReferenceMetrics& MetricsSet(size_t index);

// The x after the characters of row, laid out from 0: each advances by its own advance, a tab
// to the next tab stop.
double RowWidth(const ReferenceMetrics& metrics, std::u16string_view row);

// Whether a row fits width: without the spaces and tabs at its end, it is no wider, or it holds
// a single character (which alone is wider).
bool RowFits(const ReferenceMetrics& metrics, std::u16string_view row, double width);
