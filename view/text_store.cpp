#include "view/text_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace view {

namespace {

char Narrow(char16_t c) { return c < 256 ? static_cast<char>(c) : kUnheld; }

// Blocks of 64 KiB: few enough to find, small enough that what is held follows the text.
constexpr int kBlockBits = 16;

}  // namespace

TextStore::TextStore(int64_t capacity)
    : capacity_(std::clamp<int64_t>(capacity, 1, kMaxCapacity)),
      blockBits_(
          std::min(kBlockBits, std::countr_zero(std::bit_ceil(static_cast<uint64_t>(capacity_))))),
      blockMask_(std::bit_ceil(static_cast<size_t>(capacity_ >> blockBits_) + 2) - 1),
      blocks_(blockMask_ + 1) {
    lineStarts_.Reset(1, 0);
}

TextStore::LineShape TextStore::ShapeOf(int64_t line) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), line,
                         [](int64_t value, const PrefixRun& run) { return value < run.firstLine; });
    if (after == runs_.begin()) {
        return {nullptr, 0, runs_.empty() ? heldPrefixChars_ : runs_.front().before};
    }
    const PrefixRun& run = *(after - 1);
    const int64_t length = static_cast<int64_t>(run.length);
    const int64_t into = line - run.firstLine;
    if (into >= run.lines) return {nullptr, 0, run.before + run.lines * length};
    return {run.text.data(), length, run.before + (into + 1) * length};
}

void TextStore::See(int64_t position) const {
    const int64_t line = LineOf(position);
    seen_ = {LineStart(line), LineStop(line), ShapeOf(linesTrimmed_ + line)};
}

char* TextStore::Room(size_t& count) {
    const int64_t place = end_ - heldPrefixChars_;
    std::unique_ptr<char[]>& block = blocks_[static_cast<size_t>(place >> blockBits_) & blockMask_];
    if (!block) {
        block = spare_ ? std::move(spare_)
                       : std::make_unique_for_overwrite<char[]>(static_cast<size_t>(BlockSize()));
    }
    const int64_t offset = place & (BlockSize() - 1);
    count = std::min(count, static_cast<size_t>(BlockSize() - offset));
    return block.get() + offset;
}

template <typename Char>
void TextStore::CopyIn(std::basic_string_view<Char> text) {
    seen_ = {};
    while (!text.empty()) {
        size_t count = text.size();
        char* const to = Room(count);
        if constexpr (std::is_same_v<Char, char>) {
            std::memcpy(to, text.data(), count);
        } else {
            std::transform(text.begin(), text.begin() + static_cast<ptrdiff_t>(count), to, Narrow);
        }
        // Line breaks found a run at a time, so that a line costs one look and one start.
        const char* const last = to + count;
        for (const char* at = to;
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(last - at))));
             ++at) {
            lineStarts_.push_back(Low(end_ + (at - to) + 1));
        }
        end_ += static_cast<int64_t>(count);
        text.remove_prefix(count);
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
            lineStarts_.Reset(1, Low(end_));
            ForgetTrimmed();
            text.remove_prefix(skip);
        }
    }
    CopyIn(text);
}

void TextStore::CopyBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t count = bytes.size();
        char* const to = Room(count);
        std::memcpy(to, bytes.data(), count);
        end_ += static_cast<int64_t>(count);
        bytes.remove_prefix(count);
    }
}

void TextStore::PutLine(std::string_view line) {
    CopyBytes(line);
    CopyBytes("\n");
    lineStarts_.push_back(Low(end_));
}

void TextStore::HoldPrefix(std::string_view prefix, int64_t lines) {
    const int64_t line = linesTrimmed_ + LineCount() - 1;
    if (!runs_.empty()) {
        PrefixRun& last = runs_.back();
        if (last.firstLine + last.lines == line &&
            std::string_view(last.text.data(), last.length) == prefix) {
            last.lines += lines;
            return;
        }
    }
    PrefixRun& run =
        runs_.emplace_back(PrefixRun{line, lines, heldPrefixChars_, prefix.size(), {}});
    std::copy(prefix.begin(), prefix.end(), run.text.begin());
}

void TextStore::AppendLines(std::string_view prefix, std::string_view text, const uint32_t* ends,
                            size_t count) {
    const auto line = [&](size_t i) {
        const uint32_t begin = i == 0 ? 0 : ends[i - 1];
        return text.substr(begin, ends[i] - begin);
    };
    const int64_t added = static_cast<int64_t>(text.size() + count * (prefix.size() + 1));
    if (Length() + added > Capacity() && added >= KeptByTrim()) {
        // Only the newest of these lines stay: put together, they take the general path.
        std::string whole;
        whole.reserve(static_cast<size_t>(added));
        for (size_t i = 0; i < count; ++i) whole.append(prefix).append(line(i)).push_back('\n');
        AppendText(std::string_view(whole));
        return;
    }
    if (Length() + added > Capacity()) TrimTo(Length() + added - KeptByTrim());
    seen_ = {};
    // A held prefix stands at the start of its line: a line already begun takes it in its
    // bytes, as every line does a prefix too long to hold.
    size_t inBytes = count;
    if (!prefix.empty() && prefix.size() <= kMaxHeldPrefix) {
        inBytes = LineStart(LineCount() - 1) < end_ ? 1 : 0;
    }
    size_t i = 0;
    for (; i < std::min(inBytes, count); ++i) {
        CopyBytes(prefix);
        PutLine(line(i));
    }
    if (i == count) return;
    HoldPrefix(prefix, static_cast<int64_t>(count - i));
    const auto length = static_cast<int64_t>(prefix.size());
    // The lines go into what is left of the block while they fit, one look at the block for a
    // batch of up to 256, and their starts into the index a batch at a time. The loop keeps its
    // counts in locals: the bytes it writes could be any member, as far as the compiler knows.
    std::array<uint32_t, 256> starts;
    uint32_t begin = i == 0 ? 0 : ends[i - 1];
    while (i < count) {
        size_t room = SIZE_MAX;
        char* to = Room(room);
        int64_t end = end_;
        const size_t first = i;
        for (; i < count && i - first < starts.size(); ++i) {
            const uint32_t stop = ends[i];
            const size_t size = stop - begin + 1;
            if (size > room) break;
            std::memcpy(to, text.data() + begin, size - 1);
            to[size - 1] = '\n';
            to += size;
            room -= size;
            end += length + static_cast<int64_t>(size);
            begin = stop;
            starts[i - first] = Low(end);
        }
        lineStarts_.Append(std::span(starts.data(), i - first));
        heldPrefixChars_ += length * static_cast<int64_t>(i - first);
        end_ = end;
        if (i < count && i == first) {
            // A line across a block's end.
            end_ += length;
            heldPrefixChars_ += length;
            PutLine(line(i));
            begin = ends[i++];
        }
    }
}

void TextStore::Append(std::string_view latin1) { AppendText(latin1); }

void TextStore::Append(std::u16string_view text) { AppendText(text); }

void TextStore::Clear() {
    head_ = 0;
    end_ = 0;
    linesTrimmed_ = 0;
    lineStarts_.Reset(1, 0);
    runs_.clear();
    heldPrefixChars_ = 0;
    for (std::unique_ptr<char[]>& block : blocks_) block.reset();
    spare_.reset();
    firstBlock_ = 0;
    seen_ = {};
}

void TextStore::Replace(int64_t from, int64_t to, std::u16string_view text) {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    std::string all;
    all.reserve(static_cast<size_t>(Capacity()));
    const auto keep = [&all](const char* bytes, size_t count) { all.append(bytes, count); };
    ForEachPiece(head_, from, keep);
    const int64_t room = Capacity() - (Length() - (to - from));
    for (const char16_t c : text.substr(0, static_cast<size_t>(std::max<int64_t>(room, 0)))) {
        all.push_back(Narrow(c));
    }
    ForEachPiece(to, end_, keep);
    Clear();
    CopyIn(std::string_view(all));
}

void TextStore::CopyOut(int64_t from, int64_t to, std::u16string& out) const {
    from = std::clamp(from, head_, end_);
    to = std::clamp(to, from, end_);
    out.resize(static_cast<size_t>(to - from));
    char16_t* widened = out.data();
    ForEachPiece(from, to, [&widened](const char* bytes, size_t count) {
        widened = std::transform(bytes, bytes + count, widened,
                                 [](char c) { return static_cast<unsigned char>(c); });
    });
}

std::u16string TextStore::Text(int64_t from, int64_t to) const {
    std::u16string out;
    CopyOut(from, to, out);
    return out;
}

std::pair<int64_t, int64_t> TextStore::LineLengthRange(int64_t line) const {
    const auto lengthOf = [this](int64_t l) { return LineEnd(l) - LineStart(l); };
    const int64_t last = LineCount() - 1;
    int64_t shortest = lengthOf(last);
    int64_t longest = shortest;
    if (line == 0 && last > 0) {
        // The oldest line may have been cut: its start is the head, not its entry.
        shortest = std::min(shortest, lengthOf(0));
        longest = std::max(longest, lengthOf(0));
        line = 1;
    }
    // Between two starts lie a line and its break: the low 32 bits of each are enough, as no
    // line is longer than the capacity. A loop without branches, so that it is widened.
    const uint32_t* const starts = lineStarts_.begin();
    uint32_t least = UINT32_MAX;
    uint32_t most = 0;
    for (auto i = static_cast<size_t>(line); i < static_cast<size_t>(last); ++i) {
        const uint32_t span = starts[i + 1] - starts[i];
        least = std::min(least, span);
        most = std::max(most, span);
    }
    if (line < last) {
        shortest = std::min(shortest, static_cast<int64_t>(least) - 1);
        longest = std::max(longest, static_cast<int64_t>(most) - 1);
    }
    return {shortest, longest};
}

int64_t TextStore::LineOf(int64_t position) const {
    const auto after =
        std::upper_bound(lineStarts_.begin() + 1, lineStarts_.end(), position,
                         [this](int64_t value, uint32_t start) { return value < Unwrap(start); });
    return static_cast<int64_t>(after - lineStarts_.begin()) - 1;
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
    lineStarts_.EraseFront(static_cast<size_t>(gone));
    ForgetTrimmed();
}

void TextStore::ForgetTrimmed() {
    seen_ = {};
    while (!runs_.empty() && runs_.front().firstLine + runs_.front().lines <= linesTrimmed_) {
        runs_.pop_front();
    }
    const LineShape first = ShapeOf(linesTrimmed_);
    const int64_t headPlace = head_ - (first.before - first.prefixLength);
    for (; firstBlock_ < headPlace >> blockBits_; ++firstBlock_) {
        std::unique_ptr<char[]>& block = blocks_[static_cast<size_t>(firstBlock_) & blockMask_];
        if (!spare_) spare_ = std::move(block);
        block.reset();
    }
}

}  // namespace view
