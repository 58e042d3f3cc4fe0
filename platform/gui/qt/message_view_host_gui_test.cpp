// The message view over Qt: wrapping as painted, scrolling by its bars and the wheel (also while
// old text is trimmed and inside a very long line), mouse selection, and what assistive
// technology reads, on real widgets under the offscreen platform.
#include "platform/gui/qt/message_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include "platform/gui/gadgets.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/numbered_lines.h"
#include "platform/gui/text_area.h"

namespace {

// Each test gets a new window with a word-wrapped, read-only area. Members initialize in
// declaration order, so window_ exists before area_, and area_ before view_.
class MessageViewTest : public testing::Test {
  protected:
    void SetUp() override {
        // The area takes the focus before each test, since the caret blinks and new lines are
        // announced only while it is focused.
        ASSERT_TRUE(FocusGadget(area_));
        DropEvents();
    }

    void Add(const Text& text) {
        AddText(area_, text);
        TextAreaView(area_);
    }
    void Add(const QString& text) { Add(ToText(text)); }
    // Compares as text without the line break, which is why the expected lines below are
    // NumberedLines(...).chopped(1).
    QString TopLine() { return view_->LineText(TextAreaView(area_)->TopLine()); }
    // The middle of the character at offset, in the viewport's coordinates.
    QPoint PointOf(int offset) { return view_->CharacterRect(offset).center().toPoint(); }

    // A window of its own for each test, a text area filling it but for a strip at the bottom.
    Gadget* const window_ = CreateWindow(u"Harkenwire", 30, 30, 480, 640);
    Gadget* const area_ = CreateTextArea(0, 0, ClientWidth(window_), ClientHeight(window_) - 40,
                                         window_, TextAreaWordWrap | TextAreaReadOnly);
    MessageView* const view_ = TextAreaView(area_);
};

TEST_F(MessageViewTest, LongLinesWrapAfterBlanksHyphensAndSlashesOrInsideARunThatDoesNotFit) {
    const QString words = QStringLiteral("word ").repeated(100);
    Add(words);
    // Every row of the words starts with a whole word.
    int rows = 0;
    double lastTop = -1;
    // Stepping by 5 over "word " lands on each word's first letter, and offset + 3 is its last. A
    // row change between the two would mean a word split across rows.
    for (int offset = 0; offset < words.size(); offset += 5) {
        const QRectF box = view_->CharacterRect(offset);
        ASSERT_FALSE(box.isEmpty()) << offset;
        // All boxes in a row share a top, so each change of top counts one more row.
        if (box.top() != lastTop) ++rows;
        lastTop = box.top();
        EXPECT_EQ(view_->CharacterRect(offset + 3).top(), box.top())
            << "a word split at " << offset;
    }
    EXPECT_GT(rows, 1);

    // A run without spaces fills its rows up to the width and goes on below.
    ReplaceText(area_, 0, -1, u"", 1);
    // 5000 x's with no break point. The loop walks back from the last one until a box is empty
    // (off screen) and checks that every box on screen ends within the viewport's width.
    Add(QString(5000, QLatin1Char('x')));
    const int width = view_->viewport()->width();
    int runRows = 0;
    lastTop = -1;
    for (int offset = 5000 - 1; offset >= 4000; --offset) {
        const QRectF box = view_->CharacterRect(offset);
        if (box.isEmpty()) break;
        EXPECT_LE(box.right(), width);
        if (box.top() != lastTop) ++runRows;
        lastTop = box.top();
    }
    EXPECT_GT(runRows, 3) << "the run wraps";

    // A path wraps after its slashes, a hyphenated run after its hyphens.
    for (const QString& run :
         {QStringLiteral("/srv/data/").repeated(60), QStringLiteral("well-known-").repeated(60)}) {
        SCOPED_TRACE(run.left(10).toStdString());
        ReplaceText(area_, 0, -1, u"", 1);
        Add(run);
        int breaks = 0;
        for (int offset = 1; offset < run.size(); ++offset) {
            if (view_->CharacterRect(offset).top() != view_->CharacterRect(offset - 1).top()) {
                // Wherever a row starts, the character before it must be the run's last character,
                // '/' or '-'. Those are the only places a break may fall.
                EXPECT_EQ(run[offset - 1], run.back()) << "a row ends inside a word at " << offset;
                ++breaks;
            }
        }
        EXPECT_GT(breaks, 3);
    }
}

TEST_F(MessageViewTest, TheWheelScrollsByRowsInsideALineLongerThanTheLimit) {
    // Five pieces of 1 << 20 'a's, with no line break between them, make one line of over five
    // million characters before "newest".
    const QString piece = QString(1 << 20, QLatin1Char('a'));
    for (int i = 0; i < 5; ++i) AddText(area_, ToText(piece));
    AddText(area_, u"newest");
    MessageView* view = TextAreaView(area_);
    view->repaint();
    // The end is on screen before the wheel turns: the view follows the newest text.
    ASSERT_FALSE(view->CaretRect(view->Length()).isEmpty());

    // The wheel scrolls by rows inside the line, neither to its start nor past it.
    QWheelEvent up(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch upward.
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_TRUE(view->CaretRect(view->Length()).isEmpty()) << "the end scrolled out of view";
    // One notch must move by rows, not jump to the line's start. Offset 0 stays off screen while a
    // point 2000 characters before the end comes into view.
    EXPECT_TRUE(view->CharacterRect(0).isEmpty()) << "the line's start still far above";
    EXPECT_FALSE(view->CharacterRect(view->Length() - 2000).isEmpty());
}

TEST_F(MessageViewTest, LinesComingCloseBehindAPaintArePaintedWithNothingElseToPromptIt) {
    // No blinking caret to paint the view meanwhile.
    QStyleHints* hints = QGuiApplication::styleHints();
    // A flash time of 0 stops blinking, so any paint counted below is not prompted by the caret.
    // The old value is put back at the end.
    const int flashMs = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    Add(NumberedLines(0, 200));  // the scroll bar already shown
    // Lets the first 200 lines settle before paints are counted.
    RunSystemFor(50);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    view_->viewport()->installEventFilter(&counter);

    // A drain's lines painted, and the next drains' close behind them: those wait for a frame.
    Add(NumberedLines(200, 1));
    view_->viewport()->repaint();
    counter.paints = 0;
    for (int i = 1; i < 4; ++i) Add(NumberedLines(200 + i, 1));
    // Waits up to 5000 ms for at least one paint.
    EXPECT_TRUE(RunSystemUntil([&] { return counter.paints > 0; }, 5000));
    EXPECT_FALSE(view_->CaretRect(view_->Length()).isEmpty()) << "the newest line is on screen";
    hints->setCursorFlashTime(flashMs);
}

TEST_F(MessageViewTest, TrimmingAwayTheLinesBeingReadShowsTheOldestLeft) {
    // Enough lines that the appends below push the store past kTextAreaLimit, so its oldest text
    // is trimmed.
    const int lines = kTextAreaLimit / 40;
    Add(NumberedLines(0, lines));
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(10);  // reading near the top, in the oldest eighth that a trim removes
    ASSERT_EQ(TopLine(), ToQString(NumberedLines(10, 1)).chopped(1));
    Add(NumberedLines(lines, 10));
    EXPECT_EQ(TextAreaView(area_)->TopLine(), 0);
    EXPECT_LT(bar->value(), bar->maximum()) << "still not following the end";
    const QString oldest = TopLine();
    Add(NumberedLines(lines + 10, 10));
    EXPECT_EQ(TopLine(), oldest) << "and keeping the place from there";

    // Moving to the maximum makes the view follow new lines again.
    bar->setValue(bar->maximum());
    Add(NumberedLines(lines + 20, 10));
    EXPECT_EQ(bar->value(), bar->maximum()) << "back at the end, the view follows again";
}

TEST_F(MessageViewTest, WheelAndScrollBarMoveTheViewNotTheCaret) {
    Add(NumberedLines(0, 300));
    QScrollBar* bar = view_->verticalScrollBar();
    // Right after appending, the bar is at its maximum: the view follows the end.
    ASSERT_EQ(bar->value(), bar->maximum());
    const qsizetype caret = view_->Caret();
    QWheelEvent up(QPointF(50, 50), view_->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                   QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &up);
    EXPECT_LT(bar->value(), bar->maximum());
    // Scrolling moves only the view; the caret's offset is unchanged.
    EXPECT_EQ(view_->Caret(), caret);
    bar->setValue(0);
    EXPECT_EQ(TopLine(), ToQString(NumberedLines(0, 1)).chopped(1));
}

TEST_F(MessageViewTest, ScrollBarCountsRowsAndItsThumbReachesEveryRowOfAVeryLongLine) {
    QString line;
    for (int i = 0; i < 100'000; ++i) line += QChar(u'a' + i % 26);
    // 100,000 letters with no blanks form one line wrapped into many rows, with a short line on
    // either side.
    Add(QStringLiteral("before\n") + line + QStringLiteral("\nafter"));
    view_->repaint();
    QScrollBar* bar = view_->verticalScrollBar();
    // Offset 7 is the long line's first character. Its row's length gives the characters per row,
    // and 100,000 divided by that gives the row count. At 50 characters a row, that is 2000 rows.
    const auto [rowStart, rowEnd] = view_->UnitAt(view::ReadingUnit::Row, 7);
    const int rows = static_cast<int>(100'000 / (rowEnd - rowStart));
    EXPECT_GE(bar->maximum(), rows - bar->pageStep()) << "the range counts rows, not lines";
    // A click in the groove shows next the row that was below the last whole row on screen.
    bar->setValue(10);
    const double rowHeight = view_->CharacterRect(view_->OffsetAt(QPointF(5, 5))).height();
    // The offset just below pageStep whole rows, measured from the top margin. One page step must
    // bring that row to the top.
    const qsizetype below =
        view_->OffsetAt(QPointF(5, view::kViewMargin + bar->pageStep() * rowHeight + 1));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 10 + bar->pageStep());
    EXPECT_EQ(view_->OffsetAt(QPointF(5, 5)), below);
    // Every value of the bar, as dragging the thumb gives them, shows the next row at the top.
    qsizetype last = 0;
    // Each value must put a strictly later offset at the top and must keep its value. So no two
    // values show the same row and no value is clamped.
    for (int value = 1; value < bar->maximum(); ++value) {
        bar->setValue(value);
        const qsizetype top = view_->OffsetAt(QPointF(5, 5));
        ASSERT_GT(top, last) << "value " << value;
        ASSERT_EQ(bar->value(), value);
        last = top;
    }
}

TEST_F(MessageViewTest, MouseSelectsWordsLinesAndExtendsWithShift) {
    Add(QStringLiteral("alpha beta gamma\nsecond line here\n"));
    QWidget* viewport = view_->viewport();
    const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Offset 7 lies inside "beta", which spans 6 to 9 after "alpha" and a blank.
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(7));
    EXPECT_EQ(view_->SelectedText(), QStringLiteral("beta"));
    // A delay of 0 sends this click right after the double click, so it counts as a triple click.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(7), 0);
    EXPECT_EQ(view_->SelectedText(), QStringLiteral("alpha beta gamma\n"))
        << "a triple click selects the line with its line feed";

    // Waiting past the double-click interval makes the next click a single one.
    QTest::qWait(doubleClickMs + 50);
    // Two pixels left of a character's middle is in its left half, so each point gives the offset
    // before that character: 2 and 23. From 2 to 23 is "pha beta gamma\nsecond".
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(2) - QPoint(2, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, PointOf(23) - QPoint(2, 0));
    EXPECT_EQ(view_->SelectedText(), QStringLiteral("pha beta gamma\nsecond"));

    // Dragging selects; the selection reaches the primary selection where there is one.
    QTest::qWait(doubleClickMs + 50);
    // Offsets 17 to 23 cover "second", which starts right after the first line's break at 16.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(17) - QPoint(2, 0));
    QTest::mouseMove(viewport, PointOf(23) - QPoint(2, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointOf(23) - QPoint(2, 0));
    EXPECT_EQ(view_->SelectedText(), QStringLiteral("second"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The check runs only where the platform has a primary selection.
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection), QStringLiteral("second"));
    }
}

TEST_F(MessageViewTest, AssistiveTechnologyReadsTheTextCaretAndSelection) {
    Add(QStringLiteral("alpha beta\ngamma"));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::EditableText);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Messages"));
    const QAccessible::State state = node->state();
    EXPECT_TRUE(state.readOnly);
    EXPECT_TRUE(state.multiLine);
    EXPECT_TRUE(state.selectableText);
    QAccessibleTextInterface* text = node->textInterface();
    ASSERT_NE(text, nullptr);
    // "alpha beta" is 10 characters, the break 1 and "gamma" 5, so 16 in all. The caret stands at
    // the end after the append.
    EXPECT_EQ(text->characterCount(), 16);
    EXPECT_EQ(text->text(0, 16), QStringLiteral("alpha beta\ngamma"));
    EXPECT_EQ(text->cursorPosition(), 16);
    EXPECT_EQ(text->selectionCount(), 0);

    // Anchor 6 and caret 13 select "beta\nga", and the cursor position reported is the caret's
    // end, 13.
    view_->Select(6, 13);
    EXPECT_EQ(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(text->cursorPosition(), 13);

    struct Case {
        QAccessible::TextBoundaryType type;
        int offset;
        QString at, before, after;
    };
    // For a word at 7 the unit is "beta" (6 to 10), with the blank at 5 before it and the break at
    // 10 after it. LineBoundary reads the wrapped row with its break; the first row has nothing
    // before it, hence the empty string.
    const Case cases[] = {
        {QAccessible::CharBoundary, 1, "l", "a", "p"},
        {QAccessible::WordBoundary, 7, "beta", " ", "\n"},
        {QAccessible::LineBoundary, 3, "alpha beta\n", "", "gamma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(text->textAtOffset(c.offset, c.type, &start, &end), c.at);
        EXPECT_EQ(text->textBeforeOffset(c.offset, c.type, &start, &end), c.before);
        EXPECT_EQ(text->textAfterOffset(c.offset, c.type, &start, &end), c.after);
    }

    // Every character on screen has a box, and the box's middle gives its offset back.
    for (int offset : {0, 6, 12}) {
        const QRect box = text->characterRect(offset);
        ASSERT_FALSE(box.isEmpty()) << offset;
        EXPECT_EQ(text->offsetAtPoint(box.center()), offset);
    }
}

TEST_F(MessageViewTest, AssistiveTechnologyIsToldTheWayOutAndHearsAnnouncementsInAStatusBar) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view_);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Description), QString::fromUtf16(kTextAreaDescription));
    // The description tells the user how to leave the area, which includes Ctrl+Tab.
    EXPECT_TRUE(node->text(QAccessible::Description).contains(QStringLiteral("Ctrl+Tab")));

    // The status bar is the view's last child, and the notification the bar's only one.
    const int count = node->childCount();
    // The announcement bar comes after the widget's own children, so a count above one means there
    // are widget children before it.
    ASSERT_GT(count, 1) << "the scroll bars come first";
    QAccessibleInterface* bar = node->child(count - 1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    EXPECT_EQ(node->indexOfChild(bar), count - 1);
    EXPECT_EQ(bar->parent(), node);
    ASSERT_EQ(bar->childCount(), 1);
    QAccessibleInterface* note = bar->child(0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(note), 0);
    EXPECT_TRUE(note->text(QAccessible::Name).isEmpty()) << "nothing announced yet";
    EXPECT_FALSE(note->state().invisible);

    // Tell changes the note's name at once, and later queries return the same bar object.
    view_->Announcement().Tell(QStringLiteral("40 new lines"));
    EXPECT_EQ(note->text(QAccessible::Name), QStringLiteral("40 new lines"));
    EXPECT_EQ(node->child(count - 1), bar) << "the same bar every time";
}

TEST_F(MessageViewTest, WithoutWordWrapTheBarAcrossShowsAsNeededAndFollowsTheCaret) {
    // Without TextAreaWordWrap, the horizontal bar is shown only when a line is wider than the
    // view.
    Gadget* area = CreateTextArea(0, 0, 200, 100, window_, TextAreaReadOnly);
    MessageView* view = TextAreaView(area);
    EXPECT_FALSE(view->WrapsLines());
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    AddText(area, ToText(QStringLiteral("word ").repeated(100)));
    view = TextAreaView(area);
    view->repaint();
    QScrollBar* bar = view->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the line is wider than the view";
    // Moving the caret scrolls the horizontal bar to keep it in view: to the end, then back to 0.
    view->Select(view->Length(), view->Length());
    EXPECT_GT(bar->value(), 0) << "scrolled to show the caret at the end";
    view->Select(0, 0);
    EXPECT_EQ(bar->value(), 0) << "and back to the start with the caret";
}

}  // namespace
