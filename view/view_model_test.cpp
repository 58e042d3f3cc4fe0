// The message view's model without a window: keys, pointer, scrolling by rows, what the host is
// asked to do, and what assistive technology reads. Every character advances 8 pixels, a row is
// 16 high, and the view holds 10 characters a row and 5 rows a page.
#include "view/view_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "view/view_units.h"

namespace view {

namespace {

// Every character, the wide ones included, advances 8 pixels, so a row of 10 characters fills the
// 80 pixels of text width the fixture gives the view.
constexpr double kAdvance = 8;
constexpr double kRowHeight = 16;

// Builds count lines "line N\n" for N from first up to first + count - 1; Numbered(0, 30) gives 30
// lines, each ending in a line feed, so the text ends with an empty row.
std::u16string Numbered(int first, int count) {
    std::u16string text;
    for (int i = first; i < first + count; ++i) {
        const std::string digits = std::to_string(i);
        // The decimal digits are ASCII, so widening them one byte to one char16_t keeps them
        // exact.
        text += u"line " + std::u16string(digits.begin(), digits.end()) + u'\n';
    }
    return text;
}

class ViewModelTest : public testing::Test {
  protected:
    // The first argument, 1 << 20 (1,048,576), is far above the 100,013 characters of the longest
    // text below; a second argument of false is what the sideways test uses for an unwrapped view.
    ViewModelTest() : model_(1 << 20, true, true) {
        ViewMetrics metrics;
        // Filling the whole table and the wide advance with 8 makes every character's box 8 pixels
        // wide, which the offsets worked out in the tests below rely on.
        metrics.advances.of.fill(kAdvance);
        metrics.advances.wide = kAdvance;
        metrics.rowHeight = kRowHeight;
        metrics.ascent = 12;
        SetMetrics(model_, metrics);
        // The view's width and height each include a margin on both sides, leaving exactly 10
        // characters a row and 5 rows a page.
        SetViewSize(model_, 10 * kAdvance + 2 * kViewMargin, 5 * kRowHeight + 2 * kViewMargin);
        // Drains whatever the setup asked of the host, so each test starts with no requests
        // pending.
        TakeRequests(model_);
    }

    // Appends are flushed at once, so layout, scroll bar and requests already reflect the new text
    // when the test checks them.
    void Add(const std::u16string& text) {
        Append(model_, text);
        FlushAppends(model_);
    }
    std::u16string Selected() { return SelectedText(model_); }
    // A point a quarter into the character at offset, which must be on screen: a click there
    // puts the caret before it.
    std::pair<double, double> Inside(int64_t offset) {
        // An empty box means the offset is off screen; the test fails there, naming the offset.
        const ViewBox box = CharacterBox(model_, offset);
        EXPECT_FALSE(box.Empty()) << offset;
        // With 8-pixel characters the point lies 2 pixels into the character, left of its middle,
        // so a press there resolves to the offset before it.
        return {box.x + box.width / 4, box.y + box.height / 2};
    }
    // clicks is the press count the host reports: 1 places the caret, 2 selects a word, 3 a whole
    // line.
    void Click(int64_t offset, int clicks, uint32_t modifiers = 0) {
        const auto [x, y] = Inside(offset);
        PointerDown(model_, PointerButton::Left, x, y, clicks, modifiers);
        PointerUp(model_, PointerButton::Left, x, y);
    }
    // The offset of the first character on screen.
    int64_t TopOffset() { return PaintRows(model_).front().from; }

    ViewModel model_;
};

TEST_F(ViewModelTest, KeyTableActsSwallowsAndLetsTheFocusLeaveWithCtrlTab) {
    // 16 characters: "alpha beta" is 0..10, its line feed is at 10, and "gamma" is 11..16.
    Add(u"alpha beta\ngamma");
    struct Case {
        const char* what;
        ViewKey key;
        uint32_t modifiers;
        int64_t caret;  // from 3, with nothing selected
        int focusMove;
    };
    // Worked from caret 3: Ctrl+Right stops at 6, the start of "beta"; End stops at 10, before the
    // line feed; Down keeps column 3 on the next line, 11 + 3 = 14.
    const Case cases[] = {
        {"Right", ViewKey::Right, 0, 4, 0},
        {"Ctrl+Right", ViewKey::Right, kControl, 6, 0},
        {"End", ViewKey::End, 0, 10, 0},
        {"Ctrl+End", ViewKey::End, kControl, 16, 0},
        {"Down", ViewKey::Down, 0, 14, 0},
        {"Alt+Left is swallowed", ViewKey::Left, kAlt, 3, 0},
        {"Tab is swallowed", ViewKey::Tab, 0, 3, 0},
        {"Shift+Tab is swallowed", ViewKey::Tab, kShift, 3, 0},
        {"Ctrl+Tab moves the focus on", ViewKey::Tab, kControl, 3, 1},
        {"Ctrl+Shift+Tab moves it back", ViewKey::Tab, kControl | kShift, 3, -1},
        {"a letter is swallowed", ViewKey::Other, 0, 3, 0},
        {"Ctrl+V is swallowed", ViewKey::Other, kControl, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caret is reset to 3 before every case, so each expected caret counts from 3 and
        // never from the previous case.
        Select(model_, 3, 3);
        // Drains the requests made by Select, so focusMove reflects only the key under test.
        TakeRequests(model_);
        EXPECT_TRUE(KeyPress(model_, c.key, c.modifiers)) << "a read-only view takes every key";
        EXPECT_EQ(CaretOffset(model_), c.caret);
        EXPECT_EQ(TakeRequests(model_).focusMove, c.focusMove);
        // No key edits the text, Ctrl+V included.
        EXPECT_EQ(TextOf(model_, 0, Length(model_)), u"alpha beta\ngamma");
    }
    // IsViewKey tells the host that the view keeps Ctrl+Tab for itself; plain Tab is not reported
    // as one of its keys.
    EXPECT_TRUE(IsViewKey(model_, ViewKey::Tab, kControl)) << "not taken by a shortcut";
    EXPECT_FALSE(IsViewKey(model_, ViewKey::Tab, 0));
}

TEST_F(ViewModelTest, EndOnARowBrokenInsideAWordReachesTheRowsEnd) {
    // Twenty-five letters with no break opportunity are cut every 10 characters: 0..10, 10..20 and
    // 20..25.
    Add(u"abcdefghijklmnopqrstuvwxy\nnext");  // rows abcdefghij, klmnopqrst, uvwxy
    Select(model_, 2, 2);
    KeyPress(model_, ViewKey::End, kShift);
    // From 2, Shift+End selects 2..10, the rest of the first row, and stops short of the row that
    // starts at the same offset.
    EXPECT_EQ(Selected(), u"cdefghij");
    Select(model_, 12, 12);
    KeyPress(model_, ViewKey::End, 0);
    // From 12, End lands on 20, the end of the second row, and not on the third row.
    EXPECT_EQ(CaretOffset(model_), 20);
    // A row broken after a space ends before the space, as the next row begins after it.
    Replace(model_, 0, -1, u"one two three four");  // rows "one two ", "three ", "four"
    Select(model_, 1, 1);
    KeyPress(model_, ViewKey::End, kShift);
    // From 1, Shift+End stops at 7, before the space that ends "one two ", so the selection is
    // 1..7.
    EXPECT_EQ(Selected(), u"ne two");
}

TEST_F(ViewModelTest, PrimarySelectionFollowsEverySelectionButNotMereCaretMoves) {
    Add(u"alpha beta\ngamma");
    Select(model_, 0, 0);
    TakeRequests(model_);
    // Ctrl+Shift+Right from 0 selects "alpha " (0..6), space included, and hands it to the host as
    // the primary selection.
    KeyPress(model_, ViewKey::Right, kShift | kControl);
    EXPECT_EQ(TakeRequests(model_).primary, u"alpha ");
    KeyPress(model_, ViewKey::A, kControl);
    EXPECT_EQ(TakeRequests(model_).primary, u"alpha beta\ngamma");
    KeyPress(model_, ViewKey::Right, 0);
    // A plain Right collapses the selection; moving the caret asks nothing of the primary
    // selection.
    EXPECT_FALSE(TakeRequests(model_).primary);
    KeyPress(model_, ViewKey::C, kControl);
    EXPECT_FALSE(TakeRequests(model_).clipboard) << "nothing selected, nothing copied";
    // A double click on "alpha" selects it, and the word goes to the primary selection, as a
    // selection made by keys does.
    Click(1, 2);
    EXPECT_EQ(TakeRequests(model_).primary, u"alpha");
}

TEST_F(ViewModelTest, ClicksSelectCharactersWordsAndWholeLinesWithTheirLineFeed) {
    Add(u"alpha beta\ngamma delta\nlast");
    Click(7, 2);
    EXPECT_EQ(Selected(), u"beta");
    // A triple click takes the whole line, 0..11, with its line feed.
    Click(7, 3);
    EXPECT_EQ(Selected(), u"alpha beta\n");
    // Dragging from a triple click takes whole lines, line feeds included.
    const auto [x, y] = Inside(7);
    PointerDown(model_, PointerButton::Left, x, y, 3, 0);
    const auto [x2, y2] = Inside(13);
    // Offset 13 lies in "gamma delta", which starts at 11, so the drag extends the selection line
    // by line to 0..23.
    PointerMove(model_, x2, y2);
    PointerUp(model_, PointerButton::Left, x2, y2);
    EXPECT_EQ(Selected(), u"alpha beta\ngamma delta\n");
    Click(2, 1);
    // The shift-click extends the selection from the caret left at 2 by the first click to 13,
    // giving 2..13.
    Click(13, 1, kShift);
    EXPECT_EQ(Selected(), u"pha beta\nga");
}

TEST_F(ViewModelTest, RightButtonPlacesTheCaretWithoutASelectionAndAsksForTheMenuInside) {
    Add(u"alpha beta");
    Select(model_, 0, 0);
    const auto [x, y] = Inside(7);
    // With no selection, a right press moves the caret to the pressed offset before the menu is
    // asked for.
    PointerDown(model_, PointerButton::Right, x, y, 1, 0);
    EXPECT_EQ(CaretOffset(model_), 7);
    PointerUp(model_, PointerButton::Right, x, y);
    EXPECT_TRUE(TakeRequests(model_).menu);
    Select(model_, 0, 3);
    PointerDown(model_, PointerButton::Right, x, y, 1, 0);
    EXPECT_EQ(Selected(), u"alp") << "a selection stays";
    // Released 5 pixels below the view's bottom edge, the press asks for no menu.
    PointerUp(model_, PointerButton::Right, x, model_.viewHeight + 5);
    EXPECT_FALSE(TakeRequests(model_).menu) << "released outside the view";
}

TEST_F(ViewModelTest, ScrollBarCountsRowsAndAGrooveClickMovesExactlyOneScreen) {
    // 40 lines of 25 characters: 3 rows each.
    std::u16string text;
    for (int i = 0; i < 40; ++i)
        text += std::u16string(24, static_cast<char16_t>(u'a' + i % 26)) + u'\n';
    // Dropping the last line feed leaves exactly 40 lines of 3 rows each (10, 10 and 5
    // characters), so there are 120 rows and no empty last row.
    text.pop_back();
    Add(text);
    ViewScrollBar bar = ScrollBarOf(model_);
    EXPECT_EQ(bar.pageStep, 5);
    // 120 rows less a page of 5 gives 115; counting lines would give 40 - 5 = 35.
    EXPECT_EQ(bar.maximum, 40 * 3 - 5) << "rows, not lines";
    EXPECT_EQ(bar.value, bar.maximum) << "following the end";

    ScrollTo(model_, 0);
    int pages = 0;
    // The loop pages from the top until the bar reaches its maximum, counting the screens it
    // takes.
    for (; ScrollBarOf(model_).value < bar.maximum; ++pages) {
        // Five full rows and part of a sixth: the sixth comes first on the next screen.
        const std::vector<PaintRow> before = PaintRows(model_);
        ASSERT_EQ(before.size(), 6u);
        const int64_t value = ScrollBarOf(model_).value;
        // A page step of 5 scrolls by exactly the number of rows that fully show.
        ScrollRows(model_, bar.pageStep);
        EXPECT_EQ(ScrollBarOf(model_).value, std::min(value + 5, bar.maximum));
        if (ScrollBarOf(model_).value < bar.maximum) {
            // The new top row is the partly shown sixth row of the previous screen, unless the
            // move was clamped at the maximum.
            EXPECT_EQ(PaintRows(model_).front().from, before[5].from) << "no row skipped";
        }
    }
    // The 115 rows of range take 115 / 5 = 23 page steps.
    EXPECT_EQ(pages, 23);
}

TEST_F(ViewModelTest, ThumbReachesEveryRowOfAVeryLongLine) {
    std::u16string line;
    for (int i = 0; i < 100'000; ++i) line += static_cast<char16_t>(u'a' + i % 26);
    // "before", the long line and "after" make three lines; the long line has no break
    // opportunity.
    Add(u"before\n" + line + u"\nafter");
    const ViewScrollBar bar = ScrollBarOf(model_);
    // 100,000 characters at 10 a row make 10,000 rows; one row each for "before" and "after", less
    // the page of 5, gives 9,997.
    EXPECT_EQ(bar.maximum, 1 + 10'000 + 1 - 5);
    // Values step by 7, which keeps the loop short but still lands on rows spread through the
    // whole long line.
    for (int64_t value = 0; value < bar.maximum; value += 7) {
        ScrollTo(model_, value);
        // Value 0 shows "before" at offset 0; any value v of 1 or more shows row v - 1 of the long
        // line, which starts at offset 7, so v = 7 gives 7 + 6 * 10 = 67.
        const int64_t expected = value == 0 ? 0 : 7 + (value - 1) * 10;
        ASSERT_EQ(TopOffset(), expected) << value;
        // The bar reads back the value it was set to, with nothing lost between the bar and rows
        // inside one line.
        ASSERT_EQ(ScrollBarOf(model_).value, value);
    }
}

TEST_F(ViewModelTest, ScrollBarCountsEachNewLineByItsLengthBeforeItIsLaidOut) {
    // Ten characters a row; lines without a break opportunity take exactly their estimate.
    struct Case {
        const char* what;
        std::vector<int> lengths;  // of the lines, repeated 40 times
    };
    const Case cases[] = {
        {"all of one row", {7}},
        {"all of two rows", {15}},
        {"one, two and three rows", {5, 15, 25}},
        {"empty lines among long ones", {0, 0, 35, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the text, so the count of each case starts from nothing.
        Replace(model_, 0, -1, u"");
        std::u16string text;
        int64_t rows = 0;
        for (int i = 0; i < 40; ++i) {
            for (const int length : c.lengths) {
                text += std::u16string(static_cast<size_t>(length), u'x') + u'\n';
                // The estimate is ceil(length / 10) rows with at least one: 0 gives 1, 15 gives 2,
                // 25 gives 3; {5, 15, 25} thus adds 6 rows a repetition.
                rows += std::max(1, (length + 9) / 10);
            }
        }
        Add(text + u"end");
        // The "end" line adds one row and the page of 5 is taken off; for {5, 15, 25} that is 240
        // + 1 - 5 = 236.
        EXPECT_EQ(ScrollBarOf(model_).maximum, rows + 1 - 5);
    }
}

TEST_F(ViewModelTest, EstimatedRowsAreCorrectedAsLinesAreLaidOut) {
    // Each line is estimated at 2 rows (20 characters of 8 pixels over 80) but lays out as 3.
    std::u16string text;
    // Each line is 20 characters, but "aaaaaa bbbbbb " needs 14, so it breaks at both spaces into
    // "aaaaaa ", "bbbbbb " and "cccccc".
    for (int i = 0; i < 30; ++i) text += u"aaaaaa bbbbbb cccccc\n";
    Add(text + u"end");
    ScrollTo(model_, 0);
    EXPECT_EQ(ScrollBarOf(model_).value, 0);
    // The maximum is read anew each time round, as laying out lines raises it from the estimate of
    // 2 rows a line toward the real 3.
    for (int64_t value = 0; value < ScrollBarOf(model_).maximum; ++value) {
        ScrollTo(model_, value);
        // Painting lays out the rows on screen, replacing their estimates with real counts.
        PaintRows(model_);
        ASSERT_EQ(ScrollBarOf(model_).value, value) << "the place holds as the count changes";
    }
    // 30 lines of 3 rows, 1 row for "end", less the page of 5: 90 + 1 - 5 = 86.
    EXPECT_EQ(ScrollBarOf(model_).maximum, 30 * 3 + 1 - 5) << "every line laid out, exact";

    // The last line, laid out while following the end, keeps its count as lines follow it.
    Replace(model_, 0, -1, u"");
    Add(u"aaaaaa bbbbbb cccccc");
    // The painted line is laid out as 3 rows rather than the estimated 2.
    PaintRows(model_);
    Add(u"\nnext");
    // 3 rows plus "next" make 4, less than the page of 5, so the maximum is 0.
    EXPECT_EQ(ScrollBarOf(model_).maximum, 0);
    // Shrinking the view to 2 rows a page makes the row count show through the maximum.
    SetViewSize(model_, model_.viewWidth, 2 * kRowHeight + 2 * kViewMargin);
    Add(u"\nlast");
    // 3 + 1 + 1 rows less 2 gives 3; the 2-row estimate for the first line would have given 2.
    EXPECT_EQ(ScrollBarOf(model_).maximum, 3 + 1 + 1 - 2);
}

TEST_F(ViewModelTest, DragSelectionScrollsOnATimerWhileThePointerIsOutsideFasterFarther) {
    Add(Numbered(0, 50));
    ScrollTo(model_, 0);
    const auto [x, y] = Inside(2);
    PointerDown(model_, PointerButton::Left, x, y, 1, 0);
    // 2 pixels below the view's bottom edge, holding the button, asks the host to start a scroll
    // timer.
    PointerMove(model_, x, model_.viewHeight + 2);
    const ViewRequests near = TakeRequests(model_);
    ASSERT_TRUE(near.autoscrollMs);
    EXPECT_GT(*near.autoscrollMs, 0);
    PointerMove(model_, x, model_.viewHeight + 100);
    const ViewRequests far = TakeRequests(model_);
    ASSERT_TRUE(far.autoscrollMs);
    EXPECT_LT(*far.autoscrollMs, *near.autoscrollMs) << "faster the farther out";
    const int64_t top = ScrollBarOf(model_).value;
    // Each tick scrolls one row while the pointer stays where it is.
    for (int tick = 0; tick < 10; ++tick) AutoscrollTick(model_);
    EXPECT_EQ(ScrollBarOf(model_).value, top + 10) << "a row a tick, the pointer held still";
    EXPECT_GT(CaretOffset(model_), TopOffset()) << "the selection follows";
    PointerMove(model_, x, y);
    // An interval of 0 asks the host to stop the timer.
    EXPECT_EQ(TakeRequests(model_).autoscrollMs, 0) << "back inside, the timer stops";
    PointerUp(model_, PointerButton::Left, x, y);
}

TEST_F(ViewModelTest, AssistiveTechnologyReadsRowsWordsLinesAndChanges) {
    // Offsets: "one two " is 0..8, "three " 8..14, "fours\n" 14..20 and "next" 20..24.
    Add(u"one two three fours\nnext");  // rows "one two ", "three ", "fours\n", "next"
    EXPECT_EQ(UnitAtOffset(model_, ReadingUnit::Row, 9), (std::pair<int64_t, int64_t>{8, 14}));
    EXPECT_EQ(UnitAtOffset(model_, ReadingUnit::Row, 15), (std::pair<int64_t, int64_t>{14, 20}))
        << "with its line break";
    EXPECT_EQ(UnitAtOffset(model_, ReadingUnit::Line, 9), (std::pair<int64_t, int64_t>{0, 20}));
    // The word alone is 8..13, "three" without the space that follows it.
    EXPECT_EQ(UnitAtOffset(model_, ReadingUnit::WordAlone, 9),
              (std::pair<int64_t, int64_t>{8, 13}));
    AccessChanges changes = TakeAccessChanges(model_);
    // The first read sees the whole text as inserted, from 0.
    EXPECT_EQ(changes.insertedFrom, 0);
    EXPECT_FALSE(changes.caretMoved) << "an append's caret is not the user's";
    Add(u" more");
    changes = TakeAccessChanges(model_);
    // The 24 characters held before stay, so " more" counts as inserted from 24, with nothing
    // removed.
    EXPECT_EQ(changes.insertedFrom, 24);
    EXPECT_EQ(changes.removed, 0);
    EXPECT_FALSE(TakeRequests(model_).replaced) << "appends are news to announce";
    Replace(model_, 0, -1, u"");
    EXPECT_TRUE(TakeRequests(model_).replaced) << "what a replacement leaves is not";
    changes = TakeAccessChanges(model_);
    // The clear removes all 24 + 5 = 29 characters; an insertedFrom of -1 means nothing was
    // inserted.
    EXPECT_EQ(changes.removed, 29);
    EXPECT_EQ(changes.insertedFrom, -1);
}

TEST_F(ViewModelTest, AssistiveTechnologyIsToldTheUsersMovesAndNotTheAppends) {
    using Act = void (*)(ViewModel&);
    // Captureless lambdas convert to the plain function pointer Act, so the cases need no
    // std::function.
    const Act none = [](ViewModel&) {};
    const Act up = [](ViewModel& m) { KeyPress(m, ViewKey::Up, 0); };
    const Act selectUp = [](ViewModel& m) { KeyPress(m, ViewKey::Up, kShift); };
    const Act append = [](ViewModel& m) {
        Append(m, u"more\n");
        FlushAppends(m);
    };
    struct Case {
        const char* what;
        Act before;  // told before the act
        Act act;
        Act after;  // not told before it
        bool user;  // the act moved something for the user
        bool caretMoved;
        bool selection;
    };
    const Case cases[] = {
        {"an append", none, append, none, false, false, false},
        {"Up", none, up, none, true, true, false},
        {"Shift+Up", none, selectUp, none, true, true, true},
        {"Up that clears a selection", selectUp, up, none, true, true, true},
        {"Ctrl+A, the caret at the end already", none,
         [](ViewModel& m) { KeyPress(m, ViewKey::A, kControl); }, none, true, false, true},
        {"a click", none, [](ViewModel& m) { Select(m, 2, 2); }, none, true, true, false},
        {"an append that drops a selection", selectUp, append, none, false, false, true},
        {"an append after the user's move, which it undid", none, up, append, true, false, false},
        {"Ctrl+End after an append put the caret there", none,
         [](ViewModel& m) { KeyPress(m, ViewKey::End, kControl); }, none, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replace(model_, 0, -1, u"");
        Add(u"one\ntwo\nthree\n");
        // before runs first and its changes are drained at once, so only act, and after, show in
        // the changes checked.
        c.before(model_);
        TakeAccessChanges(model_);
        c.act(model_);
        // userMoved is read right after the act, before after runs, and is set only when the act
        // was the user's.
        EXPECT_EQ(model_.userMoved, c.user) << "the host tells the user's moves at once";
        c.after(model_);
        const AccessChanges changes = TakeAccessChanges(model_);
        EXPECT_EQ(changes.caretMoved, c.caretMoved);
        EXPECT_EQ(changes.selection, c.selection);
        // Taking the changes clears userMoved, so nothing carries into the next case.
        EXPECT_FALSE(model_.userMoved);
    }
}

TEST_F(ViewModelTest, OffsetsOutsideTheTextAskForUnitsAtItsEnds) {
    // Four characters: a line feed at 0, "ab" at 1..3 and a line feed at 3.
    Add(u"\nab\n");
    using Range = std::pair<int64_t, int64_t>;
    struct Case {
        const char* what;
        ReadingUnit unit;
        int64_t offset;
        Range expected;
    };
    // Offsets before the text ask for the unit at 0, the line break 0..1; offsets past it get the
    // empty range at the end, 4..4.
    const Case cases[] = {
        {"the line break before the text", ReadingUnit::WordAlone, -2, {0, 1}},
        {"the word past the end", ReadingUnit::WordAlone, 9, {4, 4}},
        {"the line before the text", ReadingUnit::Line, -1, {0, 1}},
        {"the row past the end", ReadingUnit::Row, 9, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnitAtOffset(model_, c.unit, c.offset), c.expected);
    }
}

// What a reader of assistive technology holds when it keeps the text from the changes alone:
// what was removed from the front goes, and from insertedFrom on the text is new.
std::u16string KeptFromChanges(ViewModel& model, std::u16string held) {
    // Taking the changes clears them, so every call reports only what happened since the last one.
    const AccessChanges changes = TakeAccessChanges(model);
    // A reader cannot drop more than it holds; more would mean the changes disagree with what it
    // was told.
    EXPECT_LE(changes.removed, static_cast<int64_t>(held.size())) << "more than it holds";
    // Removal comes first: insertedFrom counts in the model's current offsets, which begin after
    // what was trimmed from the front.
    held.erase(0, static_cast<size_t>(changes.removed));
    if (changes.insertedFrom >= 0) {
        // The min keeps held whole when insertedFrom lies past its end; say removed is 2 and
        // insertedFrom 10: two characters go from the front, held is cut at 10 and the model's
        // text from 10 on is added.
        held.resize(std::min(held.size(), static_cast<size_t>(changes.insertedFrom)));
        held += TextOf(model, changes.insertedFrom, Length(model));
    }
    return held;
}

TEST(ViewModelChanges, AReaderKeptByTheChangesAloneHoldsTheText) {
    struct Case {
        const char* what;
        void (*change)(ViewModel&);
    };
    // The model holds 16 characters, "abc\ndefg\nhij" when the reader last heard.
    const Case cases[] = {
        {"an append", [](ViewModel& m) { Append(m, u"kl"); }},
        {"appends that trim part of what it holds", [](ViewModel& m) { Append(m, u"klmnop"); }},
        {"appends that trim all it holds and some of themselves",
         [](ViewModel& m) {
             Append(m, u"\n0123456789");
             Append(m, u"\nxyz");
         }},
        {"a clear after an append it was not told of",
         [](ViewModel& m) {
             Append(m, u"kl");
             Replace(m, 0, -1, u"");
         }},
        {"a clear after trims",
         [](ViewModel& m) {
             Append(m, u"klmnop");
             Replace(m, 0, -1, u"");
         }},
        {"a replacement inside", [](ViewModel& m) { Replace(m, 2, 3, u"XY"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A model of 16 characters: appends beyond that trim the front, and each case begins with
        // a fresh one.
        ViewModel model(16, true, true);
        Append(model, u"abc\ndefg\nhij");
        // The first read, starting from nothing, must yield the whole text.
        const std::u16string told = KeptFromChanges(model, u"");
        ASSERT_EQ(told, u"abc\ndefg\nhij");
        c.change(model);
        // What the reader rebuilds from the changes alone must equal the model's whole text.
        EXPECT_EQ(KeptFromChanges(model, told), TextOf(model, 0, Length(model)));
    }
}

TEST_F(ViewModelTest, MetricsThatBreakTheirRulesAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(ViewMetrics&, double nan);
    };
    const Case cases[] = {
        {"a tab stop of -1, a text option's 'default'",
         [](ViewMetrics& m, double) { m.advances.tabStop = -1; }},
        {"a tab stop of 0", [](ViewMetrics& m, double) { m.advances.tabStop = 0; }},
        {"a negative advance", [](ViewMetrics& m, double) { m.advances.of[u'x'] = -2; }},
        {"an advance that is no number", [](ViewMetrics& m, double n) { m.advances.wide = n; }},
        {"a row height of 0", [](ViewMetrics& m, double) { m.rowHeight = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a copy of the metrics now in use, never the model's own.
        ViewMetrics metrics = model_.metrics;
        c.spoil(metrics, nan);
        EXPECT_FALSE(SetMetrics(model_, metrics));
        // A refused set leaves the old metrics in place: the tab stop of 80 and the row height of
        // 16.
        EXPECT_EQ(model_.metrics.advances.tabStop, 80);
        EXPECT_EQ(model_.metrics.rowHeight, kRowHeight);
    }
    // The unchanged metrics are accepted again.
    EXPECT_TRUE(SetMetrics(model_, model_.metrics));
}

TEST_F(ViewModelTest, ATripleClickIsAPressSoonAfterADoubleClickAndNearIt) {
    Add(u"alpha beta\ngamma");
    // By the cases, a third press counts only within 499 ms of the double click, not at 500, and
    // within 2 pixels of it, not 3.
    model_.clickRules = {500, 2};
    struct Press {
        int64_t ms;
        double dx;  // from the middle of "beta"'s e, in pixels
        bool doubleClick;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::u16string selected;
    };
    const Case cases[] = {
        {"a press", {{0, 0, false}}, u""},
        {"a double click", {{0, 0, false}, {100, 0, true}}, u"beta"},
        {"a press 499 ms after it",
         {{0, 0, false}, {100, 0, true}, {599, 0, false}},
         u"alpha beta\n"},
        {"a press 500 ms after it", {{0, 0, false}, {100, 0, true}, {600, 0, false}}, u""},
        {"a press 2 pixels away",
         {{0, 0, false}, {100, 0, true}, {200, 2, false}},
         u"alpha beta\n"},
        {"a press 3 pixels away", {{0, 0, false}, {100, 0, true}, {200, 3, false}}, u""},
        {"a fourth press soon after",
         {{0, 0, false}, {100, 0, true}, {200, 0, false}, {300, 0, false}},
         u""},
        {"the system's next double click",
         {{0, 0, false}, {100, 0, true}, {200, 0, false}, {300, 0, true}},
         u"beta"},
    };
    const auto [x, y] = Inside(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the last double click, so the presses of one case cannot chain onto those of the
        // previous one.
        model_.doubleClickMs = -1;
        for (const Press& press : c.presses) {
            // Times start at 10,000 ms; a double click at 100 followed by a press at 599 is 499 ms
            // apart.
            PointerPressed(model_, PointerButton::Left, x + press.dx, y, 0, 10'000 + press.ms,
                           press.doubleClick);
            PointerUp(model_, PointerButton::Left, x + press.dx, y);
        }
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(ViewModelTest, ScrollStepsMoveEitherBarByALineAPageOrToAnEnd) {
    // 30 lines that each end in a line feed make 31 rows; 31 - 5 = 26 is the maximum, so steps
    // from 3 and 23 are clamped.
    Add(Numbered(0, 30));  // 31 rows (the last empty), 5 a page: the bar runs from 0 to 26
    struct Case {
        ScrollStep step;
        int64_t from;
        int64_t to;
    };
    const Case rows[] = {
        {ScrollStep::LineOn, 10, 11},  {ScrollStep::LineBack, 10, 9}, {ScrollStep::PageOn, 10, 15},
        {ScrollStep::PageBack, 10, 5}, {ScrollStep::PageBack, 3, 0},  {ScrollStep::PageOn, 23, 26},
        {ScrollStep::Start, 10, 0},    {ScrollStep::End, 10, 26},
    };
    for (const Case& c : rows) {
        ScrollTo(model_, c.from);
        ScrollByStep(model_, Bar::Vertical, c.step);
        EXPECT_EQ(ScrollBarOf(model_).value, c.to) << c.from << " " << static_cast<int>(c.step);
    }
    ScrollBarMoved(model_, Bar::Vertical, 7);
    EXPECT_EQ(ScrollBarOf(model_).value, 7);

    // Unwrapped, sideways by two 'x' widths (16 pixels) or the view's width (88).
    ViewModel unwrapped(1 << 16, false, true);
    SetMetrics(unwrapped, model_.metrics);
    SetViewSize(unwrapped, model_.viewWidth, model_.viewHeight);
    // 100 characters of 8 pixels are 800 wide, and 808 with both margins, so each margin is 4
    // pixels and the view is 80 + 8 = 88 wide.
    Append(unwrapped, std::u16string(100, u'a'));  // 800 pixels and the margins: 808 wide
    const ViewAcrossBar bar = AcrossBarOf(unwrapped);
    EXPECT_EQ(bar.width, 808);
    EXPECT_EQ(bar.page, model_.viewWidth);
    const struct {
        ScrollStep step;
        double from;
        double to;
    } across[] = {
        {ScrollStep::LineOn, 100, 116},  {ScrollStep::LineBack, 100, 84},
        {ScrollStep::LineBack, 10, 0},   {ScrollStep::PageOn, 100, 188},
        {ScrollStep::PageBack, 100, 12}, {ScrollStep::Start, 100, 0},
        {ScrollStep::End, 100, 720},
    };
    for (const auto& c : across) {
        ScrollBarMoved(unwrapped, Bar::Horizontal, c.from);
        ScrollByStep(unwrapped, Bar::Horizontal, c.step);
        EXPECT_EQ(AcrossBarOf(unwrapped).value, c.to) << c.from << " " << static_cast<int>(c.step);
    }
}

TEST_F(ViewModelTest, TheWheelScrollsWholeNotchesAndKeepsWhatIsLeftOfOne) {
    Add(Numbered(0, 60));
    struct Case {
        const char* what;
        std::vector<int> deltas;
        int64_t rowsPerNotch;
        int64_t moved;  // rows down the text
    };
    // A notch is 120; positive deltas turn away from the user and scroll up, and parts of a notch
    // add up until whole.
    const Case cases[] = {
        {"a notch away from the user", {120}, 3, -3},
        {"a notch toward the user", {-120}, 3, 3},
        {"halves add up", {60, 60}, 3, -3},
        {"a third of a notch scrolls nothing", {40}, 3, 0},
        {"a notch and a half, then the other half", {180, 60}, 1, -2},
        {"a page a notch", {-240}, kWheelPage, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The remainder is reset so a part notch from one case cannot finish in the next.
        model_.wheelRemainder = 0;
        ScrollTo(model_, 20);
        // At kWheelPage, -240 is two notches of a page each: 2 * 5 = 10 rows down.
        for (int delta : c.deltas) WheelTurned(model_, delta, c.rowsPerNotch);
        EXPECT_EQ(ScrollBarOf(model_).value, 20 + c.moved);
    }
}

TEST_F(ViewModelTest, GadgetSelectIsAskedForOnlyWhenTheCaretReallyMoved) {
    Add(u"alpha beta");
    TakeRequests(model_);
    struct Case {
        const char* what;
        std::function<void(ViewModel&)> act;
        bool moved;
    };
    const Case cases[] = {
        {"a move", [](ViewModel& m) { KeyPress(m, ViewKey::Left, 0); }, true},
        {"a move and back in one go",
         [](ViewModel& m) {
             KeyPress(m, ViewKey::Left, 0);
             KeyPress(m, ViewKey::Right, 0);
         },
         false},
        {"an empty append, which puts the caret at the end again",
         [](ViewModel& m) {
             KeyPress(m, ViewKey::End, kControl);
             // Drains the request made by Ctrl+End, so only the empty append is judged.
             TakeRequests(m);
             Append(m, u"");
             FlushAppends(m);
         },
         false},
        {"an append", [](ViewModel& m) { Append(m, u"!"), FlushAppends(m); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(model_);
        // caretMoved compares where the caret ended with where it stood when the requests were
        // last taken, so a move and its undo cancel out.
        EXPECT_EQ(TakeRequests(model_).caretMoved, c.moved);
    }
}

TEST_F(ViewModelTest, AssistiveTechnologyHearsAfterAPaintAtMostOnceEvery100Ms) {
    struct Step {
        const char* what;
        bool timeUp;  // the host's timer ran out, else a paint
        int64_t ms;
        std::optional<int> noticeInMs;
    };
    const Step steps[] = {
        {"the first paint", false, 1000, 0},
        {"a paint 30 ms later waits for the rest of the 100", false, 1030, 70},
        {"while the notice waits, paints ask for nothing more", false, 1060, std::nullopt},
        {"the timer runs out", true, 1100, 0},
        {"a paint just after", false, 1101, 99},
        {"the timer again", true, 1200, 0},
        {"a paint long after", false, 5000, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.timeUp) {
            NoticeTimeUp(model_, step.ms);
        } else {
            Painted(model_, step.ms);
        }
        EXPECT_EQ(TakeRequests(model_).noticeInMs, step.noticeInMs);
    }
}

TEST_F(ViewModelTest, LinesComingFastWaitForTheirFrameWhileWhatTheUserDoesPaintsAtOnce) {
    const auto lines = [](ViewModel& m) { Append(m, "line\n"), FlushAppends(m); };
    struct Step {
        const char* what;
        std::function<void(ViewModel&)> act;
        int64_t nowMs;
        bool repaint;
        bool newLines;
        int64_t waitMs;  // NewLinesWaitMs at nowMs, for new lines
    };
    const Step steps[] = {
        {"lines before any paint", lines, 500, false, true, 0},
        {"a paint", [](ViewModel& m) { Painted(m, 1000); }, 1000, false, false, 0},
        {"lines soon after it, long after the lines before", lines, 1004, false, true, 0},
        {"lines close behind those wait for a frame since the paint", lines, 1007, false, true, 9},
        {"and so do lines close behind those", lines, 1013, false, true, 3},
        {"but once the frame has passed, go at once", lines, 1017, false, true, 0},
        {"as do lines a tick after the lines before", lines, 1027, false, true, 0},
        {"a paint that came first shows them", [&](ViewModel& m) { lines(m), Painted(m, 2000); },
         2000, false, false, 0},
        {"the user's key does not wait", [](ViewModel& m) { KeyPress(m, ViewKey::Home, kShift); },
         2001, true, false, 0},
        {"a clock that went back waits one frame at most", lines, 900, false, true, kFrameMs},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(model_);
        // Each step takes its own requests, so nothing is left over from the step before.
        const ViewRequests requests = TakeRequests(model_);
        EXPECT_EQ(requests.repaint, step.repaint);
        EXPECT_EQ(requests.newLines, step.newLines);
        if (requests.newLines) {
            EXPECT_EQ(NewLinesWaitMs(model_, step.nowMs), step.waitMs);
        }
    }
}

TEST(ViewMetricsTest, AFontsMetricsMeasureWideCharactersAsAWAndPutTabStopsEvery80) {
    std::array<double, 256> advances{};
    // Index 0 stays 0; every other character advances 5, and W is given 11.
    for (size_t c = 1; c < advances.size(); ++c) advances[c] = 5;
    advances[u'W'] = 11;
    const ViewMetrics metrics = FontMetrics(advances, 17, 13);
    EXPECT_EQ(metrics.advances.of[u'a'], 5);
    EXPECT_EQ(metrics.advances.wide, 11);
    // A character above U+00FF is measured with the wide advance, the W's 11.
    EXPECT_EQ(AdvanceX(metrics.advances, u'\u4E00', 0), 11) << "a character above U+00FF";
    // A tab goes to the next multiple of 80; from 80 it goes on to 160 rather than staying put.
    EXPECT_EQ(AdvanceX(metrics.advances, u'\t', 3), 80);
    EXPECT_EQ(AdvanceX(metrics.advances, u'\t', 80), 160);
    EXPECT_EQ(metrics.rowHeight, 17);
    EXPECT_EQ(metrics.ascent, 13);
}

TEST_F(ViewModelTest, FollowsTheEndOrKeepsThePlaceWhileTheTextGrows) {
    Add(Numbered(0, 30));
    EXPECT_EQ(ScrollBarOf(model_).value, ScrollBarOf(model_).maximum);
    Add(Numbered(30, 5));
    // While at the maximum, the view keeps following the end as the text grows.
    EXPECT_EQ(ScrollBarOf(model_).value, ScrollBarOf(model_).maximum) << "following";
    ScrollTo(model_, 4);
    const int64_t top = TopOffset();
    Add(Numbered(35, 5));
    // Scrolled away from the end, the first row on screen keeps its offset as lines are added.
    EXPECT_EQ(TopOffset(), top) << "the place is kept";
    // The caret still moves to the end even though the view stays where it was.
    EXPECT_EQ(CaretOffset(model_), Length(model_)) << "the caret goes to the end";
}

}  // namespace

}  // namespace view
