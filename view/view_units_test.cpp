// The units that assistive technology reads by, over a model whose characters advance 8
// pixels, with 10 characters a row and 3 rows a page.
#include "view/view_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {

namespace {

// Rows break at 10 characters (80 pixels between the two margins) and a page is 3 rows of 16, so
// each expected row, box and page below can be worked out by counting characters.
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

    // Flushes so the store's Head() and End() and the rows already include the text when a test
    // reads them.
    void Add(const std::u16string& text) {
        Append(model_, text);
        FlushAppends(model_);
    }

    // UnitAround takes absolute positions but TextOf takes offsets, so the offset is shifted by
    // Head() going in and the result shifted back coming out.
    std::u16string Around(ReadingUnit unit, int64_t offset) {
        const int64_t head = model_.store.Head();
        const auto [from, to] = UnitAround(model_, unit, head + offset);
        return TextOf(model_, from - head, to - head);
    }

    // The starts that moving one unit at a time forward from the start passes, as offsets.
    std::vector<int64_t> Starts(ReadingUnit unit) {
        // MoveByUnits returns 0 once position reaches End(), which ends the loop; the end itself
        // is recorded as the last start, so Document gives just the text's length.
        std::vector<int64_t> starts;
        int64_t position = model_.store.Head();
        while (MoveByUnits(model_, unit, position, 1) == 1) {
            starts.push_back(position - model_.store.Head());
        }
        return starts;
    }

    ViewModel model_;
};

// Offsets: "[From " 0 to 5, the address 6 to 13, "]" 14, the tab 15, "ab cd" 16 to 20, its break
// 21, "xy  z" 22 to 26, its break 27, the end 28. At 28 Character gives the empty unit, while Row
// gives the empty last line. Page at 0: the top row is row 2, two rows back, so pages is -1 and
// the page runs from row 0 up to the top row's start, 16.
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
        {ReadingUnit::WordAlone, 2, u"From"},
        {ReadingUnit::WordAlone, 5, u" "},
        {ReadingUnit::WordAlone, 8, u"10.0.0.7"},
        {ReadingUnit::WordAlone, 21, u"\n"},  // a reader asks for the line break itself
        {ReadingUnit::WordAlone, 28, u""},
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
    // The unit is printed as its enum's number, since ReadingUnit has no names to print.
    for (const Case& c : cases) {
        EXPECT_EQ(Around(c.unit, c.offset), c.text)
            << "unit " << static_cast<int>(c.unit) << " at " << c.offset;
    }
}

// Offsets: a 0, blank 2, c 3, break 5, e 6 to q 18, break 19, end 20. The long line wraps at 16,
// and the empty last line starts at 20.
TEST_F(ViewUnitsTest, MovingPassesEveryStartAndStopsAtTheEnds) {
    Add(u"ab cd\nefghijklmnopq\n");
    EXPECT_EQ(Starts(ReadingUnit::Word), (std::vector<int64_t>{3, 5, 6, 19, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Row), (std::vector<int64_t>{6, 16, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Line), (std::vector<int64_t>{6, 20}));
    EXPECT_EQ(Starts(ReadingUnit::Document), (std::vector<int64_t>{20}));

    // From 12 the first step back reaches its row's start, 6; the next, already on a start, takes
    // the row before, 0. A third finds position at Head() and stops, so only -2 is returned.
    int64_t position = model_.store.Head() + 12;
    EXPECT_EQ(MoveByUnits(model_, ReadingUnit::Row, position, -5), -2);
    EXPECT_EQ(position, model_.store.Head());
    position = model_.store.Head() + 12;
    // Eight characters lie between 12 and the end at 20, so 100 is cut to 8; a count of 0 runs
    // neither loop.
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

// The bottom row on screen is the empty last line, so the visible range ends at the end of the
// text, 28, not past it.
TEST_F(ViewUnitsTest, TheTextOnScreenAndTheBoxesThatShowARange) {
    // Rows "[From ", "10.0.0.7]\t", "ab cd\n", "xy  z\n" and the empty last line; following
    // the end, the last three show.
    Add(u"[From 10.0.0.7]\tab cd\nxy  z\n");
    const int64_t head = model_.store.Head();
    const auto [first, last] = VisibleRange(model_);
    EXPECT_EQ(TextOf(model_, first - head, last - head), u"ab cd\nxy  z\n");
    // Boxes start at the margin, 4 in from each side. A line break counts as one character's
    // width: "ab cd" and its break give 6 × 8 = 48. The 0 to 18 range is cut to the screen's
    // start, 16. An off-screen range gives no box, not the caret's.
    struct Case {
        const char* what;
        int64_t start;
        int64_t end;
        std::vector<ViewBox> boxes;
    } const cases[] = {
        {"two rows, each with its line break", 16, 28, {{4, 4, 48, 16}, {4, 20, 48, 16}}},
        {"only what is on screen", 0, 18, {{4, 4, 16, 16}}},
        {"inside a row", 23, 25, {{12, 20, 16, 16}}},
        {"an empty range: the caret's", 18, 18, {{20, 4, 1, 16}}},
        {"off screen", 0, 10, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RangeBoxes(model_, head + c.start, head + c.end), c.boxes) << c.what;
    }
}

TEST_F(ViewUnitsTest, ARangeScrollsIntoViewToTheTopOrTheBottom) {
    for (int i = 0; i < 10; ++i) Add(u"line " + std::u16string(1, u'0' + i) + u"\n");
    const int64_t head = model_.store.Head();
    // Three full rows and part of a fourth show.
    ScrollIntoView(model_, head + 2 * 7, head + 3 * 7, true);
    EXPECT_EQ(VisibleRange(model_), (std::pair{head + 2 * 7, head + 6 * 7}));
    ScrollIntoView(model_, head + 6 * 7, head + 7 * 7, false);
    EXPECT_EQ(VisibleRange(model_), (std::pair{head + 4 * 7, head + 8 * 7}))
        << "the last character's row, not the row that the end starts, is the last full one";
}

// Offsets: the address zeros at 7, 9 and 11, C at 19, the break 21, the A with diaeresis 22, the y
// with diaeresis 28.
TEST_F(ViewUnitsTest, SearchingFindsTextWithEitherLineBreakAndIgnoresCaseWhenAsked) {
    Add(u"[From 10.0.0.7]\tab CD\n\u00C4pfel \u00FF\n");
    const int64_t head = model_.store.Head();
    struct Case {
        const char* what;
        std::u16string wanted;
        bool backward;
        bool ignoreCase;
        int64_t from;  // -1: not found
    } const cases[] = {
        {"forward", u"0", false, false, 7},
        {"backward", u"0", true, false, 11},
        {"a line break as Windows writes it", u"CD\r\n\u00C4", false, false, 19},
        {"a line break as one character", u"CD\n\u00C4", false, false, 19},
        {"case counts", u"cd", false, false, -1},
        {"unless ignored", u"cd", false, true, 19},
        {"ISO 8859-1's letters too", u"\u00E4PFEL", false, true, 22},
        {"a capital whose lower case is in ISO 8859-1", u"\u0178", false, true, 28},
        {"nothing there", u"zz", false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found =
            FindText(model_, head, model_.store.End(), c.wanted, c.backward, c.ignoreCase);
        if (c.from < 0) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->first, head + c.from);
        // FindText drops the carriage return of each CR LF pair, so a match is one shorter than a
        // wanted string that holds one.
        EXPECT_EQ(found->second - found->first,
                  static_cast<int64_t>(c.wanted.size()) -
                      (c.wanted.find(u"\r\n") != std::u16string::npos ? 1 : 0));
    }
    // The store's text from 8 to 11 is ".0.", so the only match is at 9.
    EXPECT_EQ(FindText(model_, head + 8, head + 11, u"0", true, false),
              (std::pair{head + 9, head + 10}))
        << "inside the range";
    EXPECT_FALSE(FindText(model_, head + 12, head + 16, u"0", false, false));
}

// The text is 28 characters over 3 lines (the last one empty), so the length with CR LF breaks is
// 28 + 2 = 30. A limit of 22 stops before the first break, since its two characters would make 23.
TEST_F(ViewUnitsTest, WindowsLineBreaksComeWholeOrNotAtAll) {
    Add(u"[From 10.0.0.7]\tab cd\nxy  z\n");
    const int64_t head = model_.store.Head();
    const int64_t end = model_.store.End();
    EXPECT_EQ(CrLfText(model_, head, end, -1), u"[From 10.0.0.7]\tab cd\r\nxy  z\r\n");
    EXPECT_EQ(CrLfLength(model_), 30);
    EXPECT_EQ(CrLfText(model_, head, end, 22), u"[From 10.0.0.7]\tab cd") << "not half";
    EXPECT_EQ(CrLfText(model_, head, end, 23), u"[From 10.0.0.7]\tab cd\r\n");
    EXPECT_EQ(CrLfText(model_, head + 22, end, -1), u"xy  z\r\n");
    EXPECT_EQ(WithCrLf(u"a\nb\n"), u"a\r\nb\r\n");
}

TEST_F(ViewUnitsTest, PositionsThatOldTextTookWithItCountAsTheOldestHeld) {
    // Only the ASSERT below shows that the second append left Head() past gone.
    ViewModel small(16, true, true);
    Append(small, u"aaaa bbbb\n");
    FlushAppends(small);
    int64_t gone = small.store.Head() + 2;
    Append(small, u"cccc dddd\n");
    FlushAppends(small);
    ASSERT_GT(small.store.Head(), gone);
    EXPECT_EQ(UnitAround(small, ReadingUnit::Line, gone).first, small.store.Head());
    // gone is clamped to Head(), so the backward loop never runs: 0 is returned and gone is
    // written back as Head().
    EXPECT_EQ(MoveByUnits(small, ReadingUnit::Character, gone, -1), 0);
    EXPECT_EQ(gone, small.store.Head());
}

}  // namespace

}  // namespace view
