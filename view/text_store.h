// The text of a message view: the newest characters up to a fixed capacity, with the start of
// each line. Every character it holds is one of U+0000 to U+00FF, held as one byte (ISO 8859-1);
// text is widened to 16 bits only when it is read out. Appending, trimming the oldest lines and
// clearing each cost what they add or remove, never what stays. Positions are absolute: they
// count every character ever appended since the last clear, so a position keeps naming the same
// character while older text is trimmed; Head() is the position of the oldest character held.
//
// A line break is the one character '\n' and ends its line; the last line has none. When an
// append would pass the capacity, the oldest whole lines go first, down to 7/8 of it so that
// the next trim is far off; a line longer than that keeps only its newest characters.
//
// Lines appended with a prefix (AppendLines) hold it once for each run of lines that share it,
// not in their bytes: a message line's sender is a third of its text. The bytes sit in blocks
// taken as text first reaches them and given back as the oldest lines go, so that the memory held
// follows the bytes held. Not thread-safe: one thread owns a store, reads included.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view/sliding_vector.h"

namespace view {

// What a character above U+00FF is held as.
constexpr char kUnheld = '?';

// The most characters a store holds: its line starts are kept as 32-bit offsets.
constexpr int64_t kMaxCapacity = int64_t{1} << 31;

// The longest prefix held once for its lines; a longer one is held in each line's bytes.
constexpr size_t kMaxHeldPrefix = 31;

class TextStore {
  public:
    // The capacity is at most kMaxCapacity characters.
    explicit TextStore(int64_t capacity);

    // Appends text at the end, one byte a character, trimming the oldest text first when it
    // would not fit.
    void Append(std::string_view latin1);
    // The same for 16-bit text: each character above U+00FF is held as kUnheld.
    void Append(std::u16string_view text);
    // Appends count lines, each as prefix, its characters and a line break: line i is text from
    // ends[i - 1] (0 for the first) to ends[i]. Neither prefix nor the lines may hold a line
    // break. The same as appending that text whole, without its being put together first.
    void AppendLines(std::string_view prefix, std::string_view text, const uint32_t* ends,
                     size_t count);

    // Empties the store; positions start again from 0.
    void Clear();

    // Replaces the characters from from to to (both clipped to what is held) by text, keeping
    // within the capacity by dropping the end of text. Costs the whole text held: for rare
    // edits, not for the stream.
    void Replace(int64_t from, int64_t to, std::u16string_view text);

    int64_t Head() const { return head_; }
    int64_t End() const { return end_; }
    int64_t Length() const { return end_ - head_; }
    int64_t Capacity() const { return capacity_; }

    // The character at position, which must be held. Reading along a line looks it up once.
    char16_t At(int64_t position) const {
        if (position < seen_.start || position >= seen_.stop) See(position);
        const int64_t into = position - seen_.start;
        return static_cast<unsigned char>(into < seen_.shape.prefixLength
                                              ? seen_.shape.prefix[into]
                                              : *ByteAt(position - seen_.shape.before));
    }

    // Calls f(bytes, count) for the characters from from to to (both held), oldest first, in
    // pieces of bytes, one a character (ISO 8859-1): for long passes over the text.
    template <typename F>
    void ForEachPiece(int64_t from, int64_t to, F f) const;

    // Copies the characters from from to to (clipped to what is held) to out, replacing it.
    void CopyOut(int64_t from, int64_t to, std::u16string& out) const;
    std::u16string Text(int64_t from, int64_t to) const;

    // Lines, numbered from 0 for the oldest held; there is always at least one.
    int64_t LineCount() const { return static_cast<int64_t>(lineStarts_.size()); }
    int64_t LineStart(int64_t line) const {
        return line == 0 ? head_ : Unwrap(lineStarts_[static_cast<size_t>(line)]);
    }
    // The end of a line: the position of its line break, or End() for the last line.
    int64_t LineEnd(int64_t line) const {
        return line + 1 < LineCount() ? Unwrap(lineStarts_[static_cast<size_t>(line + 1)]) - 1
                                      : end_;
    }
    // Calls f(start, end) for each line from line on, oldest first, as LineStart and LineEnd
    // give them: one pass for many lines.
    template <typename F>
    void ForEachLine(int64_t line, F f) const {
        if (line >= LineCount()) return;
        int64_t start = LineStart(line);
        for (auto next = lineStarts_.begin() + line + 1; next != lineStarts_.end(); ++next) {
            const int64_t nextStart = Unwrap(*next);
            f(start, nextStart - 1);
            start = nextStart;
        }
        f(start, end_);
    }
    // The shortest and the longest length of the lines from line on (a held line), line breaks
    // not counted: one pass over their starts, for many lines.
    std::pair<int64_t, int64_t> LineLengthRange(int64_t line) const;
    // The line that holds position (positions are clipped to what is held).
    int64_t LineOf(int64_t position) const;
    // Lines ever trimmed away since the last clear: a line's number plus this names it for as
    // long as it is held.
    int64_t LinesTrimmed() const { return linesTrimmed_; }

  private:
    // Lines in a row that begin with the same prefix, held here once instead of in their bytes.
    struct PrefixRun {
        int64_t firstLine;  // counted as LinesTrimmed() counts, from the last clear
        int64_t lines;
        int64_t before;  // the held prefix characters of every line before the first
        size_t length;
        std::array<char, kMaxHeldPrefix> text;
    };
    // How a line's characters are held: its held prefix (none: length 0), then its bytes, each
    // lying before as many places in the bytes as its position lies in the text.
    struct LineShape {
        const char* prefix = nullptr;
        int64_t prefixLength = 0;
        int64_t before = 0;  // held prefix characters up to this line's bytes
    };

    // A line start from the low 32 bits of its position, which lies at most the capacity before
    // the end.
    int64_t Unwrap(uint32_t low) const {
        return end_ - static_cast<uint32_t>(static_cast<uint32_t>(end_) - low);
    }
    static uint32_t Low(int64_t position) { return static_cast<uint32_t>(position); }
    // The end of a line with its line break: the start of the next line, or End().
    int64_t LineStop(int64_t line) const {
        return line + 1 < LineCount() ? Unwrap(lineStarts_[static_cast<size_t>(line + 1)]) : end_;
    }
    // line counts from the last clear.
    LineShape ShapeOf(int64_t line) const;
    // Remembers the line that holds position for At.
    void See(int64_t position) const;
    // The byte at place in the bytes, which must be held.
    const char* ByteAt(int64_t place) const {
        return blocks_[static_cast<size_t>(place >> blockBits_) & blockMask_].get() +
               (place & (BlockSize() - 1));
    }
    int64_t BlockSize() const { return int64_t{1} << blockBits_; }
    // Where count bytes (at most) go at the end of the bytes, within one block, taking it if it
    // is new: count becomes what fits.
    char* Room(size_t& count);
    template <typename Char>
    void AppendText(std::basic_string_view<Char> text);
    template <typename Char>
    void CopyIn(std::basic_string_view<Char> text);
    // Copies bytes that hold no line break in at the end.
    void CopyBytes(std::string_view bytes);
    // Copies a line and its line break in at the end.
    void PutLine(std::string_view line);
    // Counts lines more beginning with prefix, from the last line on, held once.
    void HoldPrefix(std::string_view prefix, int64_t lines);
    void TrimTo(int64_t keep);
    // Drops the runs and gives back the blocks that the trimmed lines alone used.
    void ForgetTrimmed();
    // What a trim leaves at most: 7/8 of the capacity, so that the next trim is far off.
    int64_t KeptByTrim() const { return capacity_ / 8 * 7; }

    int64_t capacity_;
    // Blocks of 2^blockBits_ bytes, by their number in the bytes modulo their count, a power of
    // two with room for the capacity and a partial block at each end. Left uninitialised, so that
    // memory is taken only as text reaches it.
    int blockBits_;
    size_t blockMask_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    int64_t firstBlock_ = 0;         // the oldest block that may be held
    std::unique_ptr<char[]> spare_;  // a block given back, for the next one taken
    // Start of every line, as the low 32 bits of its position (Unwrap gives it back), which
    // halves what a line costs here. The first entry is never read: it may lie before head_,
    // by any distance, when the oldest line was cut inside, which is why LineStart(0) is head_.
    // Only a line with no held prefix is ever cut: the last one, still open.
    SlidingVector<uint32_t> lineStarts_;
    std::deque<PrefixRun> runs_;
    int64_t heldPrefixChars_ = 0;  // of every line since the last clear
    int64_t head_ = 0;
    int64_t end_ = 0;
    int64_t linesTrimmed_ = 0;
    // The line that At read last, its characters from start to stop; reset by every change.
    struct Seen {
        int64_t start = 0;
        int64_t stop = 0;
        LineShape shape;
    };
    mutable Seen seen_;
};

template <typename F>
void TextStore::ForEachPiece(int64_t from, int64_t to, F f) const {
    for (int64_t line = LineOf(from); from < to; ++line) {
        const int64_t start = LineStart(line);
        const int64_t stop = std::min(to, LineStop(line));
        const LineShape shape = ShapeOf(linesTrimmed_ + line);
        if (from - start < shape.prefixLength) {
            const int64_t count = std::min(stop, start + shape.prefixLength) - from;
            f(shape.prefix + (from - start), static_cast<size_t>(count));
            from += count;
        }
        for (int64_t place = from - shape.before; from < stop;) {
            const int64_t count = std::min(stop - from, BlockSize() - (place & (BlockSize() - 1)));
            f(ByteAt(place), static_cast<size_t>(count));
            from += count;
            place += count;
        }
    }
}

}  // namespace view
