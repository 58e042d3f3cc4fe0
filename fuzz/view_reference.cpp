#include "fuzz/view_reference.h"

#include <algorithm>
#include <cmath>
#include <vector>

void ReferenceAppend(ReferenceText& text, std::u16string_view added) {
    const auto capacity = static_cast<size_t>(text.capacity);
    const size_t keep = static_cast<size_t>(text.capacity / 8 * 7);
    const size_t length = text.all.size() - text.head;
    if (length + added.size() > capacity) {
        if (added.size() < keep) {
            // The oldest whole lines go, until what is left and what comes fit in keep; when no
            // line starts late enough, the oldest characters of the last line go.
            size_t head = text.head + (length + added.size() - keep);
            for (size_t i = text.head; i < text.all.size(); ++i) {
                if (text.all[i] == u'\n' && i + 1 >= head) {
                    head = i + 1;
                    break;
                }
            }
            text.head = head;
        } else {
            // What comes fills the store alone: of it, its newest whole lines that fit, or the
            // newest characters when no line break leaves room for the rest.
            size_t skip = 0;
            if (added.size() > capacity) {
                const size_t cut = added.size() - capacity;
                skip = cut;
                for (size_t i = cut - 1; i + 1 < added.size(); ++i) {
                    if (added[i] == u'\n') {
                        skip = i + 1;
                        break;
                    }
                }
            }
            text.all.append(added.substr(0, skip));
            text.head = text.all.size();
            added.remove_prefix(skip);
        }
    }
    text.all.append(added);
}

void ReferenceReplace(ReferenceText& text, int64_t offset, int64_t length,
                      std::u16string_view added) {
    const std::u16string held(text.Held());
    const auto total = static_cast<int64_t>(held.size());
    const int64_t from = std::clamp<int64_t>(offset, 0, total);
    const int64_t to = length < 0 ? total : std::min(total, from + length);
    const int64_t room = text.capacity - (total - (to - from));
    std::u16string result = held.substr(0, static_cast<size_t>(from));
    result.append(added.substr(0, static_cast<size_t>(std::max<int64_t>(room, 0))));
    result.append(held.substr(static_cast<size_t>(to)));
    text.all = std::move(result);
    text.head = 0;
}

bool ApplyNotice(std::u16string& mirror, int64_t removed, int64_t insertedFrom,
                 std::u16string_view held) {
    if (removed < 0 || static_cast<size_t>(removed) > mirror.size()) return false;
    mirror.erase(0, static_cast<size_t>(removed));
    if (insertedFrom >= 0) {
        if (static_cast<size_t>(insertedFrom) > held.size()) return false;
        mirror.resize(std::min(mirror.size(), static_cast<size_t>(insertedFrom)));
        if (mirror.size() != static_cast<size_t>(insertedFrom)) return false;
        mirror.append(held.substr(static_cast<size_t>(insertedFrom)));
    }
    return true;
}

namespace {

std::vector<ReferenceMetrics> MakeSets() {
    std::vector<ReferenceMetrics> sets;
    // Every character alike, as the model's tests measure.
    ReferenceMetrics plain;
    plain.advance.fill(8);
    plain.wide = 8;
    sets.push_back(plain);
    // Advances that differ, in quarters so that sums stay exact; control characters and the
    // soft hyphen take no room; a narrow tab stop.
    ReferenceMetrics varied;
    for (size_t c = 0; c < 256; ++c) varied.advance[c] = static_cast<double>(c * 7 % 13) + 0.25;
    for (size_t c = 0; c < 32; ++c) varied.advance[c] = 0;
    varied.advance[0xAD] = 0;
    varied.advance['W'] = 15.5;
    varied.wide = 20;
    varied.tabStop = 30.5;
    varied.rowHeight = 13;
    varied.ascent = 10;
    sets.push_back(varied);
    // Characters wider than most views, tab stops as wide as one.
    ReferenceMetrics huge;
    huge.advance.fill(50);
    huge.wide = 50;
    huge.tabStop = 50;
    huge.rowHeight = 40;
    huge.ascent = 30;
    sets.push_back(huge);
    // Nothing takes room but tabs: a row never fills with characters.
    ReferenceMetrics empty;
    empty.tabStop = 8;
    empty.rowHeight = 7;
    empty.ascent = 5;
    sets.push_back(empty);
    return sets;
}

}  // namespace

const ReferenceMetrics& MetricsSet(size_t index) {
    static const std::vector<ReferenceMetrics> sets = MakeSets();
    return sets[index % sets.size()];
}

double RowWidth(const ReferenceMetrics& metrics, std::u16string_view row) {
    double x = 0;
    for (const char16_t c : row) {
        if (c == u'\t') {
            x = (std::floor(x / metrics.tabStop + 1e-9) + 1) * metrics.tabStop;
        } else {
            x += c < 256 ? metrics.advance[c] : metrics.wide;
        }
    }
    return x;
}

bool RowFits(const ReferenceMetrics& metrics, std::u16string_view row, double width) {
    while (!row.empty() && (row.back() == u' ' || row.back() == u'\t')) row.remove_suffix(1);
    return row.size() <= 1 || RowWidth(metrics, row) <= width;
}
