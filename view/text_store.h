// The text of a message view: the newest characters up to a fixed capacity, in one ring of bytes,
// with a ring of line starts. Every character it holds is one of U+0000 to U+00FF, held as one
// byte (ISO 8859-1); text is widened to 16 bits only when it is read out. Appending, trimming the
// oldest lines and clearing each cost what they add or remove, never what stays. Positions are
// absolute: they count every character ever appended since the last clear, so a position keeps
// naming the same character while older text is trimmed; Head() is the position of the oldest
// character held.
//
// A line break is the one character '\n' and ends its line; the last line has none. When an
// append would pass the capacity, the oldest whole lines go first, down to 7/8 of it so that
// the next trim is far off; a line longer than that keeps only its newest characters. Not
// thread-safe: one thread owns a store.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace view {

// What a character above U+00FF is held as.
constexpr char kUnheld = '?';

// The most characters a store holds: its line starts are kept as 32-bit offsets.
constexpr int64_t kMaxCapacity = int64_t{1} << 31;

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

    // The character at position, which must be held.
    char16_t At(int64_t position) const {
        return static_cast<unsigned char>(ring_[Slot(position)]);
    }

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
    // The line that holds position (positions are clipped to what is held).
    int64_t LineOf(int64_t position) const;
    // Lines ever trimmed away since the last clear: a line's number plus this names it for as
    // long as it is held.
    int64_t LinesTrimmed() const { return linesTrimmed_; }

  private:
    size_t Slot(int64_t position) const { return static_cast<size_t>(position) & mask_; }
    // A line start from the low 32 bits of its position, which lies at most the capacity before
    // the end.
    int64_t Unwrap(uint32_t low) const {
        return end_ - static_cast<uint32_t>(static_cast<uint32_t>(end_) - low);
    }
    static uint32_t Low(int64_t position) { return static_cast<uint32_t>(position); }
    template <typename Char>
    void AppendText(std::basic_string_view<Char> text);
    template <typename Char>
    void CopyIn(std::basic_string_view<Char> text);
    // Copies bytes that hold no line break in at the end.
    void CopyBytes(std::string_view bytes);
    // Appends the bytes from from to to (both held) to out.
    void AppendBytes(int64_t from, int64_t to, std::string& out) const;
    void TrimTo(int64_t keep);
    // What a trim leaves at most: 7/8 of the capacity, so that the next trim is far off.
    int64_t KeptByTrim() const { return capacity_ / 8 * 7; }

    int64_t capacity_;
    // A power of two in size, at least the capacity, so that a position finds its slot with a
    // mask. Left uninitialised, so that memory is taken only as text first reaches it.
    size_t size_;
    size_t mask_;
    std::unique_ptr<char[]> ring_;
    // Start of every line, as the low 32 bits of its position (Unwrap gives it back), which
    // halves what a line costs here. The first entry is never read: it may lie before head_,
    // by any distance, when the oldest line was cut inside, which is why LineStart(0) is head_.
    std::deque<uint32_t> lineStarts_{0};
    int64_t head_ = 0;
    int64_t end_ = 0;
    int64_t linesTrimmed_ = 0;
};

}  // namespace view
