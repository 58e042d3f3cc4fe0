// The rows per line that the scroll bar counts: sums, lookups and trimming across blocks.
#include "view/row_index.h"

#include <gtest/gtest.h>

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
            rows.push_back(static_cast<int32_t>(1 + line % 4));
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
