#include "view/text_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace view {

namespace {

char Narrow(char16_t c) { return c < 256 ? static_cast<char>(c) : kUnheld; }

}  // namespace

TextStore::TextStore(int64_t capacity)
    : capacity_(std::clamp<int64_t>(capacity, 1, kMaxCapacity)),
      size_(std::bit_ceil(static_cast<size_t>(capacity_))),
      mask_(size_ - 1),
      ring_(std::make_unique_for_overwrite<char[]>(size_)) {}

template <typename Char>
void TextStore::CopyIn(std::basic_string_view<Char> text) {
    while (!text.empty()) {
        const size_t slot = Slot(end_);
        const size_t chunk = std::min(size_ - slot, text.size());
        char* to = ring_.get() + slot;
        if constexpr (std::is_same_v<Char, char>) {
            std::memcpy(to, text.data(), chunk);
        } else {
            std::transform(text.begin(), text.begin() + static_cast<ptrdiff_t>(chunk), to, Narrow);
        }
        // Line breaks found a run at a time, so that a line costs one look and one start.
        const char* const last = to + chunk;
        for (const char* at = to;
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(last - at))));
             ++at) {
            lineStarts_.push_back(Low(end_ + (at - to) + 1));
        }
        end_ += static_cast<int64_t>(chunk);
        text.remove_prefix(chunk);
    }
}

template <typename Char>
void TextStore::AppendText(std::basic_string_view<Char> text) {
    const int64_t capacity = Capacity();
    const int64_t added = static_cast<int64_t>(text.size());
    if (Length() + added > capacity) {
        const int64_t trimmed = KeptByTrim();
        if (added < trimmed) {
            TrimTo(Length() + added - trimmed);
        } else {
            // The new text alone fills the store: none of the old stays, and of the new only its
            // newest whole lines, or the newest characters of a line longer than the capacity.
            size_t skip = 0;
            if (added > capacity) {
                const size_t cut = static_cast<size_t>(added - capacity);
                const size_t lineFeed = text.find(Char('\n'), cut - 1);
                skip = lineFeed == text.npos || lineFeed + 1 == text.size() ? cut : lineFeed + 1;
            }
            const auto skipped = text.substr(0, skip);
            linesTrimmed_ +=
                LineCount() - 1 +
                static_cast<int64_t>(std::count(skipped.begin(), skipped.end(), Char('\n')));
            end_ += static_cast<int64_t>(skip);
            head_ = end_;
            lineStarts_.assign(1, Low(end_));
            text.remove_prefix(skip);
        }
    }
    CopyIn(text);
}

void TextStore::CopyBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t slot = Slot(end_);
        const size_t chunk = std::min(size_ - slot, bytes.size());
        std::memcpy(ring_.get() + slot, bytes.data(), chunk);
        end_ += static_cast<int64_t>(chunk);
        bytes.remove_prefix(chunk);
    }
}

void TextStore::AppendLines(std::string_view prefix, std::string_view text, const uint32_t* ends,
                            size_t count) {
    const int64_t added = static_cast<int64_t>(text.size() + count * (prefix.size() + 1));
    if (Length() + added > Capacity() && added >= KeptByTrim()) {
        // Only the newest of these lines stay: put together, they take the general path.
        std::string whole;
        whole.reserve(static_cast<size_t>(added));
        for (size_t i = 0; i < count; ++i) {
            const uint32_t begin = i == 0 ? 0 : ends[i - 1];
            whole.append(prefix).append(text.substr(begin, ends[i] - begin)).push_back('\n');
        }
        AppendText(std::string_view(whole));
        return;
    }
    if (Length() + added > Capacity()) TrimTo(Length() + added - KeptByTrim());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t begin = i == 0 ? 0 : ends[i - 1];
        CopyBytes(prefix);
        CopyBytes(text.substr(begin, ends[i] - begin));
        ring_[Slot(end_)] = '\n';
        ++end_;
        lineStarts_.push_back(Low(end_));
    }
}

void TextStore::Append(std::string_view latin1) { AppendText(latin1); }

void TextStore::Append(std::u16string_view text) { AppendText(text); }

void TextStore::Clear() {
    head_ = 0;
    end_ = 0;
    linesTrimmed_ = 0;
    lineStarts_.assign(1, 0);
}

void TextStore::Replace(int64_t from, int64_t to, std::u16string_view text) {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    std::string all;
    all.reserve(static_cast<size_t>(Capacity()));
    AppendBytes(head_, from, all);
    const int64_t room = Capacity() - (Length() - (to - from));
    for (const char16_t c : text.substr(0, static_cast<size_t>(std::max<int64_t>(room, 0)))) {
        all.push_back(Narrow(c));
    }
    AppendBytes(to, end_, all);
    Clear();
    CopyIn(std::string_view(all));
}

void TextStore::CopyOut(int64_t from, int64_t to, std::u16string& out) const {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    out.resize(static_cast<size_t>(to - from));
    char16_t* widened = out.data();
    while (from < to) {
        const size_t slot = Slot(from);
        const size_t chunk = std::min(size_ - slot, static_cast<size_t>(to - from));
        widened = std::transform(ring_.get() + slot, ring_.get() + slot + chunk, widened,
                                 [](char c) { return static_cast<unsigned char>(c); });
        from += static_cast<int64_t>(chunk);
    }
}

std::u16string TextStore::Text(int64_t from, int64_t to) const {
    std::u16string out;
    CopyOut(from, to, out);
    return out;
}

int64_t TextStore::LineOf(int64_t position) const {
    const auto after =
        std::upper_bound(lineStarts_.begin() + 1, lineStarts_.end(), position,
                         [this](int64_t value, uint32_t start) { return value < Unwrap(start); });
    return static_cast<int64_t>(after - lineStarts_.begin()) - 1;
}

void TextStore::AppendBytes(int64_t from, int64_t to, std::string& out) const {
    while (from < to) {
        const size_t slot = Slot(from);
        const size_t chunk = std::min(size_ - slot, static_cast<size_t>(to - from));
        out.append(ring_.get() + slot, chunk);
        from += static_cast<int64_t>(chunk);
    }
}

void TextStore::TrimTo(int64_t removed) {
    const int64_t head = head_ + removed;
    // The first whole line at or after the new head; failing that, the last line loses its
    // oldest characters.
    auto kept =
        std::lower_bound(lineStarts_.begin() + 1, lineStarts_.end(), head,
                         [this](uint32_t start, int64_t value) { return Unwrap(start) < value; });
    if (kept == lineStarts_.end()) {
        --kept;
        head_ = head;
    } else {
        head_ = Unwrap(*kept);
    }
    const auto gone = kept - lineStarts_.begin();
    linesTrimmed_ += gone;
    lineStarts_.erase(lineStarts_.begin(), kept);
}

}  // namespace view
