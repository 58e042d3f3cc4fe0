// The text area over Qt: Qt's keys through the key table, the mouse buttons, how the selection
// shows, and scrolling by the view's bar, on real widgets under the offscreen platform.
#include "platform/gui/text_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/numbered_lines.h"
#include "platform/gui/testing/test_window.h"

namespace {

// The deadline for anything that needs the event loop to run, such as a raised event or a scroll
// range that must settle.
constexpr int kSettleMs = 2000;
const QString kText = QStringLiteral("alpha beta\ngamma delta\nepsilon");

// Every test uses the one shared test window. SetUp resets the text, the focus, the selection and
// the event queue, so no test depends on what an earlier one left behind.
class TextAreaTest : public testing::Test {
  protected:
    void SetUp() override {
        ReplaceText(area_, 0, -1, u"", 1);
        AddText(area_, ToText(kText));
        // TextAreaView flushes pending appends, so editor_ already holds kText when the test
        // starts.
        editor_ = TextAreaView(area_);
        ASSERT_TRUE(FocusGadget(area_));
        Select(0, 0);
        // Drops the selection and focus events that the steps above raised, so a test's
        // WaitEventOfKind sees only events the test itself caused.
        DropEvents();
    }

    void Select(int anchor, int position) { editor_->Select(anchor, position); }

    // A point just right of the caret position, in the viewport's coordinates: a click there
    // puts the caret at position.
    QPoint PointAt(int position) {
        const QRectF caret = editor_->CaretRect(position);
        return QPoint(static_cast<int>(caret.x()) + 1, static_cast<int>(caret.center().y()));
    }

    QString Text() { return ToQString(TextAreaText(area_)); }
    int Caret() { return static_cast<int>(TextAreaView(area_)->Caret()); }
    QString Selected() { return TextAreaView(area_)->SelectedText(); }
    // The line at the top of the view.
    QString TopLine() {
        MessageView* view = TextAreaView(area_);
        // The tests compare this text before and after appends to tell whether the view moved.
        return view->LineText(view->TopLine());
    }

    Gadget* const area_ = SharedTestWindow().area;
    Gadget* const button_ = SharedTestWindow().button;
    MessageView* editor_ = nullptr;
};

TEST_F(TextAreaTest, KeysThatWouldChangeTheTextAreSwallowed) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+Insert would copy "beta", so the unchanged clipboard shows that it is swallowed too;
    // Ctrl+C is tested on its own below.
    const Case cases[] = {
        {"a letter", Qt::Key_X, Qt::NoModifier},
        {"a capital", Qt::Key_X, Qt::ShiftModifier},
        {"a digit", Qt::Key_7, Qt::NoModifier},
        {"space", Qt::Key_Space, Qt::NoModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Shift+Insert (paste)", Qt::Key_Insert, Qt::ShiftModifier},
        {"Shift+Delete (cut)", Qt::Key_Delete, Qt::ShiftModifier},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
        {"the menu key", Qt::Key_Menu, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a paste would show up in the text and a cut or copy would show
        // up here.
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        Select(6, 10);  // "beta", so that a cut or a delete would have something to take
        QTest::keyClick(editor_, c.key, c.modifiers);
        // Typing after every key checks that no key left the area accepting text, and that plain
        // typing is swallowed as well.
        QTest::keyClicks(editor_, QStringLiteral("typed"));
        EXPECT_EQ(Text(), kText);
        EXPECT_EQ(Selected(), QStringLiteral("beta"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard"));
        // Tab and Shift+Tab could otherwise move the focus to the button.
        EXPECT_TRUE(editor_->hasFocus()) << "the focus left the area";
        // Catches a context menu of Qt's own, from the menu key for example.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(TextAreaTest, NavigationKeysMoveTheCaretAndSelectWithShift) {
    // Keys that move by lines keep the caret's x, which depends on the font: for them the
    // line is what counts.
    struct Case {
        const char* what;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int caret;  // -1: only the line matters
        int line;
        QString selected;
    };
    // For example, End from 2 stops at 10, just before the line feed, Home from 14 goes to 11,
    // Ctrl+Right from 0 goes to 6 at "beta", and Ctrl+End goes to 30.
    const Case cases[] = {
        {"Right", 0, Qt::Key_Right, Qt::NoModifier, 1, 0, {}},
        {"Left", 3, Qt::Key_Left, Qt::NoModifier, 2, 0, {}},
        {"End", 2, Qt::Key_End, Qt::NoModifier, 10, 0, {}},
        {"Home", 14, Qt::Key_Home, Qt::NoModifier, 11, 1, {}},
        {"Down", 2, Qt::Key_Down, Qt::NoModifier, -1, 1, {}},
        {"Up", 13, Qt::Key_Up, Qt::NoModifier, -1, 0, {}},
        {"keypad Down", 2, Qt::Key_Down, Qt::KeypadModifier, -1, 1, {}},
        {"Ctrl+Right", 0, Qt::Key_Right, Qt::ControlModifier, 6, 0, {}},
        {"Ctrl+End", 0, Qt::Key_End, Qt::ControlModifier, 30, 2, {}},
        {"Page Down", 0, Qt::Key_PageDown, Qt::NoModifier, -1, 2, {}},
        {"Page Up", 30, Qt::Key_PageUp, Qt::NoModifier, -1, 0, {}},
        {"Shift+Right", 6, Qt::Key_Right, Qt::ShiftModifier, 7, 0, QStringLiteral("b")},
        {"Shift+End", 6, Qt::Key_End, Qt::ShiftModifier, 10, 0, QStringLiteral("beta")},
        {"Ctrl+Shift+Left", 10, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 6, 0,
         QStringLiteral("beta")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is collapsed at from, so each case starts with nothing selected, whatever
        // the last case did.
        Select(c.from, c.from);
        QTest::keyClick(editor_, c.key, c.modifiers);
        if (c.caret >= 0) {
            EXPECT_EQ(Caret(), c.caret);
        }
        // The line is checked for every case, including those whose caret column depends on the
        // font.
        EXPECT_EQ(editor_->LineOf(editor_->Caret()), c.line);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Text(), kText);
    }
}

TEST_F(TextAreaTest, CtrlASelectsAllAndCtrlCCopiesTheSelection) {
    QTest::keyClick(editor_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected().size(), kText.size());
    Select(6, 16);  // "beta" and "gamma" across the line break
    QTest::keyClick(editor_, Qt::Key_C, Qt::ControlModifier);
    // The line break is copied as a single line feed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("beta\ngamma"));
}

TEST_F(TextAreaTest, RightPressPlacesTheCaretOnlyWithoutASelection) {
    QWidget* viewport = editor_->viewport();
    // Offset 13 is inside "gamma". With nothing selected, a right press moves the caret there and
    // selects nothing.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, PointAt(13));
    EXPECT_EQ(Caret(), 13);
    EXPECT_TRUE(Selected().isEmpty());
    // The release ends this press before the cases below start their own.
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, PointAt(13));

    for (int inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside the selection" : "outside the selection");
        Select(0, 5);
        // Offset 2 is inside "alpha" and offset 20 is inside "delta". In both cases the selection
        // must stay as it was.
        const QPoint at = PointAt(inside ? 2 : 20);
        QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, at);
        EXPECT_EQ(Selected(), QStringLiteral("alpha"));
    }
}

TEST_F(TextAreaTest, GadgetMenuComesOnlyFromARightReleaseOverTheArea) {
    QWidget* viewport = editor_->viewport();
    struct Case {
        const char* what;
        QWidget* widget;
        Qt::MouseButton button;
        QPoint releasedAt;
        bool menu;
    };
    const QPoint inside = viewport->rect().center();
    // The point is 20 pixels past the viewport's bottom-right corner, so it is off the area.
    const QPoint outside = viewport->rect().bottomRight() + QPoint(20, 20);
    const Case cases[] = {
        {"right click in the area", viewport, Qt::RightButton, inside, true},
        {"right press in the area, released outside it", viewport, Qt::RightButton, outside, false},
        {"left click in the area", viewport, Qt::LeftButton, inside, false},
        {"right click on a button", GadgetWidget(button_), Qt::RightButton, QPoint(5, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case presses at the same point, so the outcome depends only on the button, the
        // widget and where the release happens.
        QTest::mousePress(c.widget, c.button, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(c.widget, c.button, Qt::NoModifier, c.releasedAt);
        if (c.menu) {
            // WaitEventOfKind skips events of other kinds, such as the selection events that the
            // press may raise.
            ASSERT_EQ(WaitEventOfKind(GadgetMenu, kSettleMs), GadgetMenu);
            EXPECT_EQ(EventSource(), area_);
            EXPECT_EQ(EventData(), 0);
        } else {
            // The absence of an event can only be checked within a deadline, so a short wait is
            // used here.
            EXPECT_EQ(WaitEventOfKind(GadgetMenu, 50), 0);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu of Qt's own";
    }
}

TEST_F(TextAreaTest, CaretMovesAndFocusLossAreReported) {
    // Extending the selection by one character moves the caret, which raises GadgetSelect from the
    // area.
    QTest::keyClick(editor_, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(WaitEventOfKind(GadgetSelect, kSettleMs), GadgetSelect);
    EXPECT_EQ(EventSource(), area_);
    GadgetWidget(button_)->setFocus();
    ASSERT_EQ(WaitEventOfKind(GadgetLostFocus, kSettleMs), GadgetLostFocus);
    EXPECT_EQ(EventSource(), area_);
}

TEST_F(TextAreaTest, SelectionStaysVisibleWithoutFocusAndNothingIsDropped) {
    const QPalette colours = editor_->palette();
    // With equal colours for the inactive and active states, the selection looks the same after
    // the focus leaves.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        EXPECT_EQ(colours.color(QPalette::Inactive, role), colours.color(QPalette::Active, role));
    }
    EXPECT_FALSE(editor_->acceptDrops());
    // Drags arrive at the viewport, so it must refuse drops as well as the editor.
    EXPECT_FALSE(editor_->viewport()->acceptDrops());
    EXPECT_EQ(editor_->accessibleName(), QStringLiteral("Messages"));
    EXPECT_EQ(editor_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(editor_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(editor_->WrapsLines());
    // With input methods off, composed text cannot get round the swallowed keys.
    EXPECT_FALSE(editor_->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(editor_->frameShadow(), QFrame::Sunken);
}

TEST_F(TextAreaTest, LeftPressInsideTheSelectionStartsANewOneInsteadOfADrag) {
    Select(0, 10);
    QWidget* viewport = editor_->viewport();
    // The press at 3 is inside the selection 0 to 10. The drag to 7 selects offsets 3 to 6, "ha
    // b", instead of moving the text.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, PointAt(3));
    QTest::mouseMove(viewport, PointAt(7));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, PointAt(7));
    EXPECT_EQ(Text(), kText);
    EXPECT_EQ(Selected(), QStringLiteral("ha b"));
}

TEST_F(TextAreaTest, ViewFollowsTheEndUnlessTheUserScrolledUp) {
    ReplaceText(area_, 0, -1, u"", 1);
    AddText(area_, NumberedLines(0, 500));
    QScrollBar* bar = TextAreaView(area_)->verticalScrollBar();
    // The scroll range is known only after layout, which may need the event loop to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kSettleMs));
    EXPECT_EQ(bar->value(), bar->maximum());

    AddText(area_, NumberedLines(500, 100));
    // Called only so that it flushes the appended lines before the bar is read.
    TextAreaView(area_);
    EXPECT_EQ(bar->value(), bar->maximum()) << "at the end, the view follows";

    // Half the range puts the view well above the end, as if the user had scrolled up.
    bar->setValue(bar->maximum() / 2);
    const QString reading = TopLine();
    AddText(area_, NumberedLines(600, 100));
    TextAreaView(area_);
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(TopLine(), reading) << "scrolled up, the view stays";
}

TEST_F(TextAreaTest, TrimmingKeepsTheLineTheUserIsReading) {
    ReplaceText(area_, 0, -1, u"", 1);
    // Lines of 40 characters, enough to fill the area up to its limit.
    const int lines = kTextAreaLimit / 40;
    AddText(area_, NumberedLines(0, lines));
    QScrollBar* bar = TextAreaView(area_)->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kSettleMs));
    // Reading a line in the newest eighth, which the trim keeps.
    bar->setValue(bar->maximum() - 1000);
    const QString reading = TopLine();
    // These ten more lines take the text past the limit, so the trim runs.
    AddText(area_, NumberedLines(lines, 10));
    // The trim leaves about seven eighths of the limit. The 500 of slack covers the 400 characters
    // just added.
    ASSERT_LT(TextAreaView(area_)->Length(), kTextAreaLimit / 8 * 7 + 500);
    // The same line is still at the top even though the lines above it were removed.
    EXPECT_EQ(TopLine(), reading);
}

}  // namespace
