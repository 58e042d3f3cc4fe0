/*
 * Counts rows per line as one byte each, with counts of kMany or more kept in many_, plus a sum
 * for each block of kBlock absolute line numbers and a running total. Push and PushSame append
 * lines and add to the last block's sum, Set corrects one line's count, and TrimBefore drops
 * leading blocks whole. RowsBefore and LineAtRow walk the block sums first, then the lines of a
 * single block. Blocks are aligned to absolute line numbers, so after Clear or a trim the first
 * block may hold fewer than kBlock lines.
 */
#include "view/row_index.h"

#include <algorithm>

namespace view {

void RowIndex::Clear(int64_t first) {
    first_ = first;
    rows_.Reset(0, 0);
    many_.clear();
    // The first block is the one line first falls in, and blocks_ is left empty so that the next
    // Push opens it.
    firstBlock_ = first / kBlock;
    blocks_.clear();
    total_ = 0;
}

void RowIndex::Hold(int64_t line, uint8_t& held, int32_t rows) {
    // A count that falls below kMany must leave many_, or a stale entry would stay behind; 254
    // fits the byte, while 255 and above go to the map.
    if (rows < kMany) {
        if (held == kMany) many_.erase(line);
        held = static_cast<uint8_t>(rows);
    } else {
        held = kMany;
        many_[line] = rows;
    }
}

void RowIndex::Push(std::span<const int32_t> rows) {
    int64_t line = End();
    while (!rows.empty()) {
        // Lines come in order, so a line is in the last block or starts the next.
        if (blocks_.empty() || line % kBlock == 0) blocks_.push_back(0);
        const size_t count = std::min(rows.size(), static_cast<size_t>(kBlock - line % kBlock));
        const size_t at = rows_.size();
        rows_.AppendCopies(count, 0);
        uint8_t* const held = rows_.begin() + at;
        // One pass that the compiler can widen; the rare counts of kMany or more, after it.
        int64_t sum = 0;
        int32_t most = 0;
        for (size_t i = 0; i < count; ++i) {
            sum += rows[i];
            most = std::max(most, rows[i]);
            held[i] = static_cast<uint8_t>(std::min<int32_t>(rows[i], kMany));
        }
        if (most >= kMany) {
            for (size_t i = 0; i < count; ++i) {
                if (rows[i] >= kMany) many_[line + static_cast<int64_t>(i)] = rows[i];
            }
        }
        blocks_.back() += sum;
        total_ += sum;
        line += static_cast<int64_t>(count);
        rows = rows.subspan(count);
    }
}

void RowIndex::PushSame(int64_t count, int32_t rows) {
    // Counts of kMany or more are pushed one at a time, so that each line gets its own many_
    // entry.
    if (rows >= kMany) {
        for (; count > 0; --count) Push(rows);
        return;
    }
    int64_t line = End();
    while (count > 0) {
        if (blocks_.empty() || line % kBlock == 0) blocks_.push_back(0);
        const int64_t inBlock = std::min(count, kBlock - line % kBlock);
        rows_.AppendCopies(static_cast<size_t>(inBlock), static_cast<uint8_t>(rows));
        blocks_.back() += inBlock * rows;
        total_ += inBlock * rows;
        line += inBlock;
        count -= inBlock;
    }
}

void RowIndex::Set(int64_t line, int32_t rows) {
    // The old count is read before Hold overwrites the byte and any many_ entry.
    const int32_t before = RowsOf(line);
    blocks_[static_cast<size_t>(BlockOf(line))] += rows - before;
    total_ += rows - before;
    Hold(line, rows_[static_cast<size_t>(line - first_)], rows);
}

void RowIndex::TrimBefore(int64_t line) {
    line = std::min(line, End());
    if (line <= first_) return;
    // Whole blocks go with their sums; the block that keeps lines loses the rows of the others.
    const int64_t keptBlock = line / kBlock;
    int64_t lost = 0;
    for (int64_t l = std::max(first_, keptBlock * kBlock); l < line; ++l) lost += RowsOf(l);
    // Stops once blocks_ is empty, as when line is End at a block's start; the next Push then
    // opens a block because blocks_ is empty.
    for (; firstBlock_ < keptBlock && !blocks_.empty(); ++firstBlock_) {
        total_ -= blocks_.front();
        blocks_.pop_front();
    }
    if (lost != 0) blocks_.front() -= lost;
    total_ -= lost;
    std::erase_if(many_, [line](const auto& held) { return held.first < line; });
    rows_.EraseFront(static_cast<size_t>(line - first_));
    first_ = line;
}

int64_t RowIndex::RowsBefore(int64_t line) const {
    line = std::clamp(line, first_, End());
    int64_t rows = 0;
    const int64_t block = BlockOf(line);
    for (int64_t b = 0; b < block; ++b) rows += blocks_[static_cast<size_t>(b)];
    // Starts at the block's first line, or at first_ when the first block is partly trimmed.
    for (int64_t l = std::max(first_, (firstBlock_ + block) * kBlock); l < line; ++l) {
        rows += RowsOf(l);
    }
    return rows;
}

std::pair<int64_t, int64_t> RowIndex::LineAtRow(int64_t row) const {
    if (rows_.empty()) return {first_, 0};
    // Clamping to the last row is what makes a row past the end land on the last line's last row.
    row = std::clamp<int64_t>(row, 0, total_ - 1);
    size_t b = 0;
    // Never passes the last block: with sums {5, 7}, row 6 skips block 0 and becomes row 1 of
    // block 1.
    for (; b + 1 < blocks_.size() && row >= blocks_[b]; ++b) row -= blocks_[b];
    int64_t line = std::max(first_, (firstBlock_ + static_cast<int64_t>(b)) * kBlock);
    for (; line + 1 < End() && row >= RowsOf(line); ++line) row -= RowsOf(line);
    return {line, std::min<int64_t>(row, RowsOf(line) - 1)};
}

}  // namespace view
