// Where rows break, with plain advances: every character 10 pixels, tab stops every 80.
#include "view/row_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {

namespace {

// Builds a store holding text, breaks it with every advance at 10, and turns the row starts back
// into each row's text.
std::vector<std::u16string> Rows(const std::u16string& text, double width) {
    TextStore store(1024);
    store.Append(text);
    Advances advances;
    advances.of.fill(10);
    advances.wide = 10;
    std::vector<int32_t> starts;
    // Line start and from are both 0, so every offset pushed is a store position that Text takes
    // as it is.
    BreakRows(store, 0, 0, store.End(), advances, width, starts);
    std::vector<std::u16string> rows;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The last row runs to the store's end; an empty text yields a single start and so a
        // single empty row.
        const int32_t end = i + 1 < starts.size() ? starts[i + 1] : store.End();
        rows.push_back(store.Text(starts[i], end));
    }
    return rows;
}

TEST(RowBreaksTest, BreaksAfterBlanksHyphensAndSlashesOrInsideARunThatDoesNotFit) {
    struct Case {
        const char* what;
        std::u16string text;
        double width;
        std::vector<std::u16string> rows;
    };
    const Case cases[] = {
        {"after the last space that fits", u"one two three", 75, {u"one two ", u"three"}},
        {"spaces at a row's end may pass it", u"one    two", 40, {u"one    ", u"two"}},
        {"after a hyphen, which must fit", u"well-known-fact", 60, {u"well-", u"known-", u"fact"}},
        {"after a slash", u"/usr/local/share", 70, {u"/usr/", u"local/", u"share"}},
        {"anywhere in a run without a break", u"abcdefghij", 40, {u"abcd", u"efgh", u"ij"}},
        // The tab after "[From" goes to 80; "x" at 80 needs 90.
        {"a tab advances to the next stop", u"[From\tx", 85, {u"[From\t", u"x"}},
        {"tabs at a row's end may pass it too", u"aaaaaaa\tb\tc", 100, {u"aaaaaaa\tb\t", u"c"}},
        {"tab stops count from the row's start", u"aaaaaaaaa b\tc", 100, {u"aaaaaaaaa ", u"b\tc"}},
        {"a carried word that fills its row breaks again",
         u"a bcdefghijk",
         40,
         {u"a ", u"bcde", u"fghi", u"jk"}},
        {"an empty line is one row", u"", 40, {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rows(c.text, c.width), c.rows);
    }
}

TEST(RowBreaksTest, AdvancesAreSummedAsInARunAndTabsGoToTheNextStop) {
    Advances advances;
    advances.of.fill(7.5);
    advances.wide = 11;
    advances.tabStop = 80;
    // 10 + 7.5 is exact in a double, so EXPECT_EQ can compare it directly.
    EXPECT_EQ(AdvanceX(advances, u'A', 10), 17.5);
    // U+03A9 is above U+00FF, so it takes the wide advance: 10 + 11 = 21.
    EXPECT_EQ(AdvanceX(advances, u'\x3a9', 10), 21) << "above U+00FF: the wide advance";
    EXPECT_EQ(AdvanceX(advances, u'\t', 0), 80);
    // 79.9 / 80 floors to 0, plus one stop gives 80.
    EXPECT_EQ(AdvanceX(advances, u'\t', 79.9), 80);
    // 80 / 80 is 1; the added 1e-9 cannot carry it to 2, so the floor stays 1 and the tab goes to
    // 160.
    EXPECT_EQ(AdvanceX(advances, u'\t', 80), 160) << "a tab at a stop goes to the next";
}

}  // namespace

}  // namespace view
