#include "view/text_store.h"

#include <algorithm>
#include <cstring>

namespace view {

TextStore::TextStore(int64_t capacity)
    : ring_(std::make_unique_for_overwrite<char16_t[]>(
          static_cast<size_t>(std::max<int64_t>(capacity, 1)))),
      size_(static_cast<size_t>(std::max<int64_t>(capacity, 1))) {}

void TextStore::Append(std::u16string_view text) {
    const int64_t capacity = Capacity();
    const int64_t added = static_cast<int64_t>(text.size());
    if (Length() + added > capacity) {
        const int64_t trimmed = capacity / 8 * 7;
        if (added < trimmed) {
            TrimTo(Length() + added - trimmed);
        } else {
            // The new text alone fills the store: none of the old stays, and of the new only its
            // newest whole lines, or the newest characters of a line longer than the capacity.
            size_t skip = 0;
            if (added > capacity) {
                const size_t cut = static_cast<size_t>(added - capacity);
                const size_t lineFeed = text.find(u'\n', cut - 1);
                skip = lineFeed == std::u16string_view::npos || lineFeed + 1 == text.size()
                           ? cut
                           : lineFeed + 1;
            }
            const std::u16string_view skipped = text.substr(0, skip);
            linesTrimmed_ +=
                LineCount() - 1 +
                static_cast<int64_t>(std::count(skipped.begin(), skipped.end(), u'\n'));
            end_ += static_cast<int64_t>(skip);
            head_ = end_;
            lineStarts_.assign(1, end_);
            text.remove_prefix(skip);
        }
    }
    CopyIn(text);
}

void TextStore::Clear() {
    head_ = 0;
    end_ = 0;
    linesTrimmed_ = 0;
    lineStarts_.assign(1, 0);
}

void TextStore::Replace(int64_t from, int64_t to, std::u16string_view text) {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    std::u16string all = Text(head_, from);
    const int64_t room = Capacity() - (Length() - (to - from));
    all.append(text.substr(0, static_cast<size_t>(std::max<int64_t>(room, 0))));
    all += Text(to, end_);
    Clear();
    CopyIn(all);
}

void TextStore::CopyOut(int64_t from, int64_t to, std::u16string& out) const {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    out.resize(static_cast<size_t>(to - from));
    size_t done = 0;
    while (from < to) {
        const size_t slot = Slot(from);
        const size_t chunk = std::min(size_ - slot, static_cast<size_t>(to - from));
        std::memcpy(out.data() + done, ring_.get() + slot, chunk * sizeof(char16_t));
        done += chunk;
        from += static_cast<int64_t>(chunk);
    }
}

std::u16string TextStore::Text(int64_t from, int64_t to) const {
    std::u16string out;
    CopyOut(from, to, out);
    return out;
}

int64_t TextStore::LineOf(int64_t position) const {
    const auto after = std::upper_bound(lineStarts_.begin() + 1, lineStarts_.end(), position);
    return static_cast<int64_t>(after - lineStarts_.begin()) - 1;
}

void TextStore::CopyIn(std::u16string_view text) {
    while (!text.empty()) {
        const size_t slot = Slot(end_);
        const size_t chunk = std::min(size_ - slot, text.size());
        char16_t* to = ring_.get() + slot;
        std::memcpy(to, text.data(), chunk * sizeof(char16_t));
        for (size_t i = 0; i < chunk; ++i) {
            if (to[i] == u'\n') lineStarts_.push_back(end_ + static_cast<int64_t>(i) + 1);
        }
        end_ += static_cast<int64_t>(chunk);
        text.remove_prefix(chunk);
    }
}

void TextStore::TrimTo(int64_t removed) {
    const int64_t head = head_ + removed;
    // The first whole line at or after the new head; failing that, the last line loses its
    // oldest characters.
    auto kept = std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), head);
    if (kept == lineStarts_.end()) {
        --kept;
        head_ = head;
    } else {
        head_ = *kept;
    }
    const auto gone = kept - lineStarts_.begin();
    linesTrimmed_ += gone;
    lineStarts_.erase(lineStarts_.begin(), kept);
}

}  // namespace view
