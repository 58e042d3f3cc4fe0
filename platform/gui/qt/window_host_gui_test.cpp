// The main window under Qt's offscreen platform: its client area and menu bar, the rectangles
// the platform moves, the recorded rectangle, and the layout of its gadgets on resize.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/rect.h"
#include "platform/gui/testing/window_drive.h"

namespace {

constexpr int kSettleMs = 2000;

Rect Recorded(Gadget* window) {
    return {WindowX(window), WindowY(window), WindowWidth(window), WindowHeight(window)};
}

// Waits, with a deadline, until the window's frame is at the given rectangle and the window
// has seen it happen.
bool FrameBecomes(Gadget* window, const Rect& wanted) {
    return QTest::qWaitFor(
        [&] { return WindowFrame(window) == wanted && Recorded(window) == wanted; }, kSettleMs);
}

TEST(WindowTest, TheClientAreaIsBelowAMenuBarWhoseOneItemDoesNothing) {
    Gadget* window = CreateWindow(u"Harkenwire", 320, 200, 480, 640);
    ASSERT_NE(window, nullptr);
    QWidget* widget = GadgetWidget(window);
    ASSERT_TRUE(FrameBecomes(window, {320, 200, 480, 640})) << WindowFrame(window);

    // The client area is what is left inside the frame and below the menu bar.
    const QMargins frame = widget->windowHandle()->frameMargins();
    const int menuBar = WindowClient(window)->y();
    EXPECT_GT(menuBar, 10);
    EXPECT_EQ(ClientWidth(window), 480 - frame.left() - frame.right());
    EXPECT_EQ(ClientHeight(window), 640 - frame.top() - frame.bottom() - menuBar);

    // The menu bar's one item has no text, and a name that says it does nothing.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* bar = nullptr;
    for (int i = 0; node && i < node->childCount() && !bar; ++i) {
        if (node->child(i)->role() == QAccessible::MenuBar) bar = node->child(i);
    }
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 1);
    QAccessibleInterface* item = bar->child(0);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Empty menu, does nothing"));
    EXPECT_EQ(item->parent(), bar);
    const auto* action = qobject_cast<QAction*>(item->object());
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->text().isEmpty());
}

TEST(WindowTest, RecordsTheRectangleAskedForWhereverTheSystemPutTheWindow) {
    // Qt's offscreen platform shifts frames that would start left of or above the screen. Each
    // has enough of it on the screen to be reached, so it is made where it was asked for.
    const Rect screen = ScreenWorkArea();
    const Rect cases[] = {{screen.x - 700, screen.y - 30, 800, 600},
                          {0, 0, 480, 640},
                          {screen.x + screen.width - 100, screen.y + screen.height - 30, 300, 200}};
    for (const Rect& asked : cases) {
        SCOPED_TRACE(testing::Message() << asked);
        Gadget* window = CreateWindow(u"Harkenwire", asked.x, asked.y, asked.width, asked.height);
        EXPECT_EQ(Recorded(window), asked);
    }
}

TEST(WindowTest, ARectangleBeyondTheWindowSystemsRangeIsBroughtIntoIt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    constexpr int32_t kHuge = 2147483000;
    const struct {
        Rect asked;
        Rect made;
    } cases[] = {
        {{100, 50, kHuge, kHuge}, {100, 50, screen.width(), screen.height()}},
        // Brought to -32,767 and 32,767, which is on no screen: then onto the screen.
        {{-kHuge, kHuge, 300, 200},
         {ScreenWorkArea().x, ScreenWorkArea().y + ScreenWorkArea().height - 200, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked);
        Gadget* window =
            CreateWindow(u"Harkenwire", c.asked.x, c.asked.y, c.asked.width, c.asked.height);
        EXPECT_EQ(Recorded(window), c.made);
        EXPECT_LE(GadgetWidget(window)->width(), screen.width());
        EXPECT_LE(GadgetWidget(window)->height(), screen.height());
        GadgetWidget(window)->hide();
    }
}

// Qt brings a window that would have less than 100 pixels on the screen wholly onto it.
TEST(WindowTest, AWindowAlmostOffTheScreenIsBroughtWhollyOntoIt) {
    const Rect screen = ScreenWorkArea();
    const int32_t right = screen.x + screen.width;
    const Rect made{right - 300, screen.y + 10, 300, 200};
    Gadget* window = CreateWindow(u"Harkenwire", right - 99, screen.y + 10, 300, 200);
    EXPECT_EQ(Recorded(window), made);
    EXPECT_TRUE(FrameBecomes(window, made)) << WindowFrame(window);
    GadgetWidget(window)->hide();
}

TEST(WindowTest, RecordedRectangleFollowsMovesResizesAndMaximizingButNotMinimizing) {
    Gadget* window = CreateWindow(u"Harkenwire", 100, 50, 400, 300);
    QWidget* widget = GadgetWidget(window);
    ASSERT_TRUE(FrameBecomes(window, {100, 50, 400, 300}));

    widget->move(130, 70);  // Qt moves a window by its frame.
    ASSERT_TRUE(FrameBecomes(window, {130, 70, 400, 300}));
    EXPECT_EQ(Recorded(window), (Rect{130, 70, 400, 300}));

    const QMargins m = widget->windowHandle()->frameMargins();
    widget->resize(500 - m.left() - m.right(), 350 - m.top() - m.bottom());
    ASSERT_TRUE(FrameBecomes(window, {130, 70, 500, 350}));
    EXPECT_EQ(Recorded(window), (Rect{130, 70, 500, 350}));

    // Maximized: the maximized frame is recorded, and on return the client size is the
    // maximized one.
    MaximizeWindow(window);
    EXPECT_EQ(WindowMaximized(window), 1);
    EXPECT_EQ(Recorded(window), ScreenWorkArea());
    EXPECT_EQ(ClientWidth(window), ScreenWorkArea().width - m.left() - m.right());

    // Minimized: nothing new is recorded, and the window no longer counts as maximized.
    widget->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isMinimized(); }, kSettleMs));
    EXPECT_EQ(WindowMaximized(window), 0);
    EXPECT_EQ(Recorded(window), ScreenWorkArea());

    widget->showNormal();
    ASSERT_TRUE(FrameBecomes(window, {130, 70, 500, 350}));
    EXPECT_EQ(WindowMaximized(window), 0);
    EXPECT_EQ(Recorded(window), (Rect{130, 70, 500, 350}));
}

// The window with the program's own three gadgets, placed as start-up places them.
struct MainWindow {
    Gadget* window;
    Gadget* textArea;
    Gadget* clearButton;
    Gadget* exitButton;
};

MainWindow MakeMainWindow(int32_t width) {
    MainWindow m;
    m.window = CreateWindow(u"Harkenwire", 40, 30, width, 640);
    const int32_t w = ClientWidth(m.window);
    const int32_t h = ClientHeight(m.window);
    m.textArea = CreateTextArea(0, 0, w, h - 40, m.window, TextAreaWordWrap | TextAreaReadOnly);
    SetLayout(m.textArea, EdgeAligned, EdgeAligned, EdgeAligned, EdgeAligned);
    m.clearButton = CreateButton(u"Clear messages", 0, h - 40, w / 2, 40, m.window);
    SetLayout(m.clearButton, EdgeAligned, EdgeRelative, EdgeFree, EdgeAligned);
    m.exitButton = CreateButton(u"Exit", w / 2, h - 40, w / 2, 40, m.window);
    SetLayout(m.exitButton, EdgeRelative, EdgeAligned, EdgeFree, EdgeAligned);
    return m;
}

TEST(WindowTest, GadgetsFollowResizesAndStayPutThroughMinimizing) {
    for (int32_t width : {480, 481}) {
        MainWindow m = MakeMainWindow(width);
        QWidget* widget = GadgetWidget(m.window);
        const int32_t w0 = ClientWidth(m.window);
        const int32_t h0 = ClientHeight(m.window);
        SCOPED_TRACE(testing::Message() << "start-up client width " << w0);
        EXPECT_EQ(Placed(m.textArea), (Rect{0, 0, w0, h0 - 40}));
        EXPECT_EQ(Placed(m.clearButton), (Rect{0, h0 - 40, w0 / 2, 40}));
        EXPECT_EQ(Placed(m.exitButton), (Rect{w0 / 2, h0 - 40, w0 / 2, 40}));

        widget->resize(widget->width() + 301, widget->height() + 57);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ClientWidth(m.window) == w0 + 301; }, kSettleMs));
        const int32_t w = ClientWidth(m.window);
        const int32_t h = ClientHeight(m.window);
        const int32_t split = w * (w0 / 2) / w0;
        EXPECT_EQ(h, h0 + 57);
        EXPECT_EQ(Placed(m.textArea), (Rect{0, 0, w, h - 40}));
        EXPECT_EQ(Placed(m.clearButton), (Rect{0, h - 40, split, 40}));
        EXPECT_EQ(Placed(m.exitButton), (Rect{split, h - 40, w - w0 % 2 - split, 40}));

        widget->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->isMinimized(); }, kSettleMs));
        widget->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !widget->isMinimized(); }, kSettleMs));
        EXPECT_EQ(ClientWidth(m.window), w);
        EXPECT_EQ(Placed(m.textArea), (Rect{0, 0, w, h - 40}));
        EXPECT_EQ(Placed(m.exitButton), (Rect{split, h - 40, w - w0 % 2 - split, 40}));
    }
}

TEST(WindowTest, GadgetsShrinkToNothingWithTheWindow) {
    MainWindow m = MakeMainWindow(480);
    QWidget* widget = GadgetWidget(m.window);
    widget->resize(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ClientHeight(m.window) < 40; }, kSettleMs));
    EXPECT_EQ(GadgetHeight(m.textArea), 0);
    EXPECT_EQ(GadgetHeight(m.clearButton), 40);
    EXPECT_LE(GadgetWidth(m.clearButton) + GadgetWidth(m.exitButton), ClientWidth(m.window) + 1);
}

TEST(WindowTest, ButtonPressesRaiseGadgetActionAndTwoWaitingPressesAreOne) {
    MainWindow m = MakeMainWindow(480);
    QWidget* clear = GadgetWidget(m.clearButton);
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear messages"));
    EXPECT_EQ(GadgetWidget(m.exitButton)->accessibleName(), QStringLiteral("Exit"));
    DropEvents();

    QTest::mouseClick(clear, Qt::LeftButton);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_EQ(WaitEventOfKind(GadgetAction, kSettleMs), GadgetAction);
    EXPECT_EQ(EventSource(), m.clearButton);
    EXPECT_EQ(WaitEventOfKind(GadgetAction, 50), 0) << "the second press merged into the first";

    // From the keyboard, and a right-click, which is no press.
    QTest::mouseClick(clear, Qt::RightButton);
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Space);
    ASSERT_EQ(WaitEventOfKind(GadgetAction, kSettleMs), GadgetAction);
    EXPECT_EQ(EventSource(), m.clearButton);
    EXPECT_EQ(WaitEventOfKind(GadgetAction, 50), 0);
}

}  // namespace
