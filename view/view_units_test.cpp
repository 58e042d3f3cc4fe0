// The units that assistive technology reads by, over a model whose characters advance 8
// pixels, with 10 characters a row and 3 rows a page.
#include "view/view_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {

namespace {

class ViewUnitsTest : public testing::Test {
  protected:
    ViewUnitsTest() : model_(1 << 20, true, true) {
        ViewMetrics metrics;
        metrics.advances.of.fill(8);
        metrics.advances.wide = 8;
        metrics.rowHeight = 16;
        SetMetrics(model_, metrics);
        SetViewSize(model_, 10 * 8 + 2 * kViewMargin, 3 * 16 + 2 * kViewMargin);
    }

    void Add(const std::u16string& text) {
        Append(model_, text);
        FlushAppends(model_);
    }

    std::u16string Around(ReadingUnit unit, int64_t offset) {
        const int64_t head = model_.store.Head();
        const auto [from, to] = UnitAround(model_, unit, head + offset);
        return TextOf(model_, from - head, to - head);
    }

    // The starts that moving one unit at a time forward from the start passes, as offsets.
    std::vector<int64_t> Starts(ReadingUnit unit) {
        std::vector<int64_t> starts;
        int64_t position = model_.store.Head();
        while (MoveByUnits(model_, unit, position, 1) == 1) {
            starts.push_back(position - model_.store.Head());
        }
        return starts;
    }

    ViewModel model_;
};

TEST_F(ViewUnitsTest, EachUnitHoldsItsPositionAndEndsWhereTheNextBegins) {
    // The first line wraps into "[From ", "10.0.0.7]\t" and "ab cd"; each line ends with its
    // line break. The view, following the end, shows the last three rows.
    Add(u"[From 10.0.0.7]\tab cd\nxy  z\n");
    struct Case {
        ReadingUnit unit;
        int64_t offset;
        std::u16string text;
    } const cases[] = {
        {ReadingUnit::Character, 0, u"["},
        {ReadingUnit::Character, 28, u""},
        {ReadingUnit::Word, 0, u"["},
        {ReadingUnit::Word, 2, u"From "},
        {ReadingUnit::Word, 5, u"From "},     // a blank belongs to the word before it
        {ReadingUnit::Word, 6, u"10.0.0.7"},  // an address is one word
        {ReadingUnit::Word, 8, u"10.0.0.7"},
        {ReadingUnit::Word, 15, u"]\t"},
        {ReadingUnit::Word, 21, u"\n"},
        {ReadingUnit::Word, 24, u"xy  "},
        {ReadingUnit::Word, 28, u""},
        {ReadingUnit::Row, 3, u"[From "},
        {ReadingUnit::Row, 10, u"10.0.0.7]\t"},
        {ReadingUnit::Row, 20, u"ab cd\n"},
        {ReadingUnit::Row, 28, u""},
        {ReadingUnit::Line, 12, u"[From 10.0.0.7]\tab cd\n"},
        {ReadingUnit::Line, 22, u"xy  z\n"},
        {ReadingUnit::Page, 0, u"[From 10.0.0.7]\t"},
        {ReadingUnit::Page, 22, u"ab cd\nxy  z\n"},
        {ReadingUnit::Document, 5, u"[From 10.0.0.7]\tab cd\nxy  z\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Around(c.unit, c.offset), c.text)
            << "unit " << static_cast<int>(c.unit) << " at " << c.offset;
    }
}

TEST_F(ViewUnitsTest, MovingPassesEveryStartAndStopsAtTheEnds) {
    Add(u"ab cd\nefghijklmnopq\n");
    EXPECT_EQ(Starts(ReadingUnit::Word), (std::vector<int64_t>{3, 5, 6, 19, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Row), (std::vector<int64_t>{6, 16, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Line), (std::vector<int64_t>{6, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Document), (std::vector<int64_t>{20}));

    int64_t position = model_.store.Head() + 12;
    EXPECT_EQ(MoveByUnits(model_, ReadingUnit::Row, position, -5), -2);
    EXPECT_EQ(position, model_.store.Head());
    position = model_.store.Head() + 12;
    EXPECT_EQ(MoveByUnits(model_, ReadingUnit::Character, position, 100), 8);
    EXPECT_EQ(MoveByUnits(model_, ReadingUnit::Character, position, 0), 0);
}

TEST_F(ViewUnitsTest, PagesAreTheViewsRowsCountedFromItsTop) {
    for (int i = 0; i < 10; ++i) Add(u"line " + std::u16string(1, u'0' + i) + u"\n");
    // Following the end, the view shows lines 8 and 9 and the empty last line: pages start at
    // lines 8, 5 and 2, and the first one is short.
    EXPECT_EQ(Around(ReadingUnit::Page, 8 * 7 + 2), u"line 8\nline 9\n");
    EXPECT_EQ(Around(ReadingUnit::Page, 7 * 7 + 2), u"line 5\nline 6\nline 7\n");
    EXPECT_EQ(Around(ReadingUnit::Page, 3), u"line 0\nline 1\n");
    EXPECT_EQ(Starts(ReadingUnit::Page), (std::vector<int64_t>{2 * 7, 5 * 7, 8 * 7, 10 * 7}));
    int64_t position = model_.store.End();
    EXPECT_EQ(MoveByUnits(model_, ReadingUnit::Page, position, -2), -2);
    EXPECT_EQ(position - model_.store.Head(), 5 * 7);
}

TEST_F(ViewUnitsTest, PositionsThatOldTextTookWithItCountAsTheOldestHeld) {
    ViewModel small(16, true, true);
    Append(small, u"aaaa bbbb\n");
    FlushAppends(small);
    int64_t gone = small.store.Head() + 2;
    Append(small, u"cccc dddd\n");
    FlushAppends(small);
    ASSERT_GT(small.store.Head(), gone);
    EXPECT_EQ(UnitAround(small, ReadingUnit::Line, gone).first, small.store.Head());
    EXPECT_EQ(MoveByUnits(small, ReadingUnit::Character, gone, -1), 0);
    EXPECT_EQ(gone, small.store.Head());
}

}  // namespace

}  // namespace view
