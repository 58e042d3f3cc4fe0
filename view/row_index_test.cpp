// The rows per line that the scroll bar counts: sums, lookups and trimming across blocks.
#include "view/row_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace view {

namespace {

TEST(RowIndexTest, FindsEveryRowAcrossBlocksAndAfterCorrectionsAndTrims) {
    RowIndex index;
    index.Clear(0);
    for (int line = 0; line < 3000; ++line) index.Push(1 + line % 3);  // 1, 2, 3 rows, ...
    EXPECT_EQ(index.Total(), 6000);
    EXPECT_EQ(index.RowsBefore(3), 6);
    EXPECT_EQ(index.RowsBefore(2048), 4095);
    EXPECT_EQ(index.LineAtRow(4095), (std::pair<int64_t, int64_t>{2048, 0}));
    EXPECT_EQ(index.LineAtRow(4097), (std::pair<int64_t, int64_t>{2048, 2}));

    index.Set(10, 50);  // a line laid out at last: 50 rows where 2 were guessed
    EXPECT_EQ(index.Total(), 6048);
    EXPECT_EQ(index.LineAtRow(index.RowsBefore(10) + 49), (std::pair<int64_t, int64_t>{10, 49}));
    EXPECT_EQ(index.LineAtRow(index.RowsBefore(11)), (std::pair<int64_t, int64_t>{11, 0}));

    index.TrimBefore(1500);
    EXPECT_EQ(index.First(), 1500);
    EXPECT_EQ(index.Total(), 3000);
    EXPECT_EQ(index.RowsBefore(1500), 0);
    EXPECT_EQ(index.LineAtRow(0), (std::pair<int64_t, int64_t>{1500, 0}));
    // Every row names a line and a row inside it, in order.
    int64_t expectedLine = 1500;
    int64_t expectedRow = 0;
    for (int64_t row = 0; row < index.Total(); ++row) {
        ASSERT_EQ(index.LineAtRow(row), (std::pair{expectedLine, expectedRow})) << row;
        if (++expectedRow == index.RowsOf(expectedLine)) {
            ++expectedLine;
            expectedRow = 0;
        }
    }
    EXPECT_EQ(index.LineAtRow(1 << 30), (std::pair<int64_t, int64_t>{2999, 2})) << "past the end";
}

TEST(RowIndexTest, LinesPushedTogetherCountAsPushedOneByOne) {
    // Batches that start inside a block, cross one or several blocks' ends, and hold counts of
    // many rows, after a first line that is not at a block's start.
    std::vector<int32_t> rows;
    for (int line = 0; line < 3500; ++line)
        rows.push_back(line % 700 == 5 ? 300 + line : 1 + line % 4);
    for (const size_t batch : {size_t{1}, size_t{7}, size_t{256}, size_t{1023}, size_t{3000}}) {
        SCOPED_TRACE(batch);
        RowIndex together;
        RowIndex alone;
        together.Clear(1020);
        alone.Clear(1020);
        for (size_t from = 0; from < rows.size(); from += batch) {
            together.Push(std::span(rows).subspan(from, std::min(batch, rows.size() - from)));
        }
        for (const int32_t count : rows) alone.Push(count);
        ASSERT_EQ(together.End(), alone.End());
        ASSERT_EQ(together.Total(), alone.Total());
        for (int64_t line = together.First(); line < together.End(); line += 97) {
            ASSERT_EQ(together.RowsOf(line), alone.RowsOf(line)) << line;
            ASSERT_EQ(together.RowsBefore(line), alone.RowsBefore(line)) << line;
        }
        together.TrimBefore(3000);
        alone.TrimBefore(3000);
        EXPECT_EQ(together.Total(), alone.Total());
        EXPECT_EQ(together.LineAtRow(500), alone.LineAtRow(500));
    }
}

TEST(RowIndexTest, LinesOfOneCountPushedTogetherCountAsPushedOneByOne) {
    // Runs that start inside a block, cross one or several blocks' ends, of few rows and of
    // more than a byte counts, pushed after lines that already fill part of a block.
    struct Run {
        int64_t count;
        int32_t rows;
    };
    const Run runs[] = {{1, 1}, {1000, 2}, {5000, 1}, {3, 300}, {2100, 254}, {1, 255}, {10, 3}};
    RowIndex together;
    RowIndex alone;
    together.Clear(1020);
    alone.Clear(1020);
    for (const Run& run : runs) {
        together.PushSame(run.count, run.rows);
        for (int64_t i = 0; i < run.count; ++i) alone.Push(run.rows);
    }
    for (const int64_t trim : {int64_t{0}, int64_t{6500}}) {
        SCOPED_TRACE(trim);
        together.TrimBefore(trim);
        alone.TrimBefore(trim);
        ASSERT_EQ(together.End(), alone.End());
        ASSERT_EQ(together.Total(), alone.Total());
        for (int64_t line = together.First(); line < together.End(); line += 37) {
            ASSERT_EQ(together.RowsOf(line), alone.RowsOf(line)) << line;
            ASSERT_EQ(together.RowsBefore(line), alone.RowsBefore(line)) << line;
        }
    }
}

TEST(RowIndexTest, KeepsCountsOfManyRowsWholeThroughCorrectionsAndTrims) {
    RowIndex index;
    index.Clear(0);
    for (const int32_t rows : {1, 300, 70000, 254, 255, 2}) index.Push(rows);
    EXPECT_EQ(index.Total(), 70812);
    EXPECT_EQ(index.RowsOf(2), 70000);
    EXPECT_EQ(index.RowsOf(3), 254);
    EXPECT_EQ(index.RowsOf(4), 255);
    EXPECT_EQ(index.LineAtRow(301 + 69999), (std::pair<int64_t, int64_t>{2, 69999}));
    EXPECT_EQ(index.LineAtRow(301 + 70000), (std::pair<int64_t, int64_t>{3, 0}));

    index.Set(1, 5);    // many rows to few
    index.Set(0, 256);  // few to many
    index.Set(2, 100000);
    EXPECT_EQ(index.RowsOf(0), 256);
    EXPECT_EQ(index.RowsOf(1), 5);
    EXPECT_EQ(index.Total(), 256 + 5 + 100000 + 254 + 255 + 2);
    index.TrimBefore(2);
    EXPECT_EQ(index.Total(), 100000 + 254 + 255 + 2);
    EXPECT_EQ(index.RowsBefore(5), 100000 + 254 + 255);
    EXPECT_EQ(index.LineAtRow(100000 + 254), (std::pair<int64_t, int64_t>{4, 0}));
}

TEST(RowIndexTest, TrimsAtAndInsideBlocksAndTakesNewLinesAfterEveryLineWent) {
    struct Case {
        int64_t pushed;
        int64_t trimmedTo;
    };
    // Inside a block, at a block's start, everything at a block's start, everything inside one.
    const Case cases[] = {{3000, 1500}, {3000, 2048}, {2048, 2048}, {3000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pushed << " lines trimmed to " << c.trimmedTo);
        RowIndex index;
        index.Clear(0);
        std::vector<int32_t> rows;  // by line, from line 0
        for (int64_t line = 0; line < c.pushed; ++line) {
            // Now and then a long line, of more rows than a byte counts.
            rows.push_back(static_cast<int32_t>(line % 100 == 7 ? 300 + line : 1 + line % 4));
            index.Push(rows.back());
        }
        index.TrimBefore(c.trimmedTo);
        for (int64_t line = 0; line < 1500; ++line) {
            rows.push_back(static_cast<int32_t>(1 + line % 5));
            index.Push(rows.back());
        }
        ASSERT_EQ(index.First(), c.trimmedTo);
        ASSERT_EQ(index.End(), static_cast<int64_t>(rows.size()));
        int64_t total = 0;
        for (int64_t line = c.trimmedTo; line < index.End(); line += 97) {
            int64_t before = 0;
            for (int64_t l = c.trimmedTo; l < line; ++l) before += rows[static_cast<size_t>(l)];
            ASSERT_EQ(index.RowsBefore(line), before) << line;
            ASSERT_EQ(index.LineAtRow(before), (std::pair<int64_t, int64_t>{line, 0})) << line;
        }
        for (int64_t l = c.trimmedTo; l < index.End(); ++l) total += rows[static_cast<size_t>(l)];
        EXPECT_EQ(index.Total(), total);
    }
}

}  // namespace

}  // namespace view
