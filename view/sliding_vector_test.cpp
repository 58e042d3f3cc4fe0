// The per-line tables' sequence: what is kept after trims small and large, across the point
// where the trimmed room is reclaimed, and after growing again.
#include "view/sliding_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace view {

namespace {

TEST(SlidingVectorTest, KeepsWhatIsNotTrimmedInOrderThroughReclaims) {
    SlidingVector<uint32_t> items;
    std::vector<uint32_t> numbers(20000);
    std::iota(numbers.begin(), numbers.end(), 0u);
    items.Append(numbers);
    uint32_t first = 0;
    uint32_t next = 20000;
    // Trims below the reclaim's size, up to it, past half of what is held, and of everything
    // but one; new elements after some of them.
    struct Step {
        size_t trimmed;
        size_t appended;
    };
    const Step steps[] = {{1, 0}, {4094, 3}, {1, 0}, {6000, 5000}, {9000, 0}, {5906, 1}, {0, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "trim " << step.trimmed << ", append " << step.appended);
        items.EraseFront(step.trimmed);
        first += static_cast<uint32_t>(step.trimmed);
        for (size_t i = 0; i < step.appended; ++i) items.push_back(next++);
        ASSERT_EQ(items.size(), next - first);
        for (size_t i = 0; i < items.size(); ++i) ASSERT_EQ(items[i], first + i) << i;
        ASSERT_EQ(items.end() - items.begin(), static_cast<ptrdiff_t>(items.size()));
    }
    items.EraseFront(items.size());
    EXPECT_TRUE(items.empty());
    items.push_back(7);
    EXPECT_EQ(items[0], 7u);
}

TEST(SlidingVectorTest, ResetAndCopiesHoldExactlyWhatTheySay) {
    SlidingVector<uint8_t> items;
    items.AppendCopies(5000, 1);
    items.EraseFront(4999);
    items.AppendCopies(3, 2);
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(items.begin(), items.end()), (std::vector<uint8_t>{1, 2, 2, 2}));
    items.Reset(2, 9);
    EXPECT_EQ(std::vector<uint8_t>(items.begin(), items.end()), (std::vector<uint8_t>{9, 9}));
}

}  // namespace

}  // namespace view
