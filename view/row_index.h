// How many rows each line of a view takes, and so which row of the whole text a scroll bar
// value names. A line's count is an estimate until the line is laid out, then exact; the sums
// are kept per block of lines, so that pushing, correcting and trimming a line cost the same
// however much text is held, and finding a row costs the number of blocks. Lines are named by
// absolute number (lines trimmed before them counted), as the view's cache names them.
// System-free; not thread-safe: one thread owns an index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <utility>

#include "view/sliding_vector.h"

namespace view {

class RowIndex {
  public:
    // Forgets every line; the next pushed line is absolute line first.
    void Clear(int64_t first);

    // Adds the line after the last one, with its row count.
    void Push(int32_t rows) { Push(std::span(&rows, 1)); }
    // Adds lines after the last one, with their row counts: one call for a drain's lines.
    void Push(std::span<const int32_t> rows);
    // Adds count lines after the last one, each of rows rows.
    void PushSame(int64_t count, int32_t rows);
    // Sets the row count of a held line.
    void Set(int64_t line, int32_t rows);
    // Forgets every line before line.
    void TrimBefore(int64_t line);

    int64_t First() const { return first_; }
    int64_t End() const { return first_ + static_cast<int64_t>(rows_.size()); }
    int32_t RowsOf(int64_t line) const {
        const uint8_t rows = rows_[static_cast<size_t>(line - first_)];
        return rows < kMany ? rows : many_.at(line);
    }
    int64_t Total() const { return total_; }
    // The rows of the lines held before line.
    int64_t RowsBefore(int64_t line) const;
    // The line and the row inside it that row (0 for the first row held) falls on; past the end,
    // the last row.
    std::pair<int64_t, int64_t> LineAtRow(int64_t row) const;

  private:
    static constexpr int64_t kBlock = 1024;
    // A line's count as held in rows_ when it is this many or more, its count then in many_.
    static constexpr uint8_t kMany = 255;
    int64_t BlockOf(int64_t line) const { return line / kBlock - firstBlock_; }
    // Sets held, the entry of line in rows_, to rows, putting a count of kMany or more in many_.
    void Hold(int64_t line, uint8_t& held, int32_t rows);

    int64_t first_ = 0;
    // By line, from first_: a line costs a byte here, however long it is. Nearly every line
    // takes fewer than kMany rows; the few that take more have their count in many_.
    SlidingVector<uint8_t> rows_;
    std::unordered_map<int64_t, int32_t> many_;  // by line
    int64_t firstBlock_ = 0;                     // absolute block number of blocks_[0]
    std::deque<int64_t> blocks_;                 // the rows of the held lines of each block
    int64_t total_ = 0;
};

}  // namespace view
