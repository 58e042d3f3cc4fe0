// The notification box over Qt: a short text's box leaves its caption room, and a box from
// another thread, which the main thread shows, comes whatever loop the main thread is in (its
// own, a box's or a popup menu's).
#include "platform/notify.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/app_title.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/qt/testing/message_boxes.h"
#include "platform/gui/testing/box_drive.h"
#include "platform/gui/testing/drive.h"
#include "platform/gui/testing/event_wait.h"
#include "platform/gui/testing/notifier.h"
#include "platform/gui/testing/test_window.h"

namespace {

constexpr int kSettleMs = 3000;

class NotifyTest : public testing::Test {
  protected:
    void SetUp() override {
        SetAppTitle(u"Harkenwire");
        ASSERT_TRUE(FocusGadget(SharedTestWindow().area));
        DropEvents();
    }

    Gadget* const window_ = SharedTestWindow().window;
};

TEST_F(NotifyTest, BoxOfAShortTextLeavesTheCaptionRoomBesideTheTitleBarButtons) {
    Notifier notifier(u"0.0.0.0", 0);
    QMessageBox* box = VisibleBox(QStringLiteral("0.0.0.0"), kSettleMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("0.0.0.0")) << "no words added";
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics caption(bold);
    // Three buttons (minimize, maximize, close) of at least a line's height each, and more.
    EXPECT_GT(box->width(), caption.horizontalAdvance(box->windowTitle()) + 3 * caption.height())
        << "the box is " << box->width() << " pixels wide";
    PressBoxOk(u"0.0.0.0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifier.Returned(); }, kSettleMs));
}

TEST_F(NotifyTest, FromAnotherThreadWhileTheMainThreadIsInABoxOrAMenu) {
    Gadget* menu = CreateMenu(u"Clipboard", 0, nullptr);
    CreateMenu(u"Copy selected text", 1, menu);
    struct Case {
        const char* what;
        std::function<void()> enter;  // blocks in a nested loop until closeInner() runs
        std::function<void()> closeInner;
    };
    const Case cases[] = {
        {"in a box", [] { Notify(u"inner box", 0); }, [] { PressBoxOk(u"inner box"); }},
        {"in a popup menu", [&] { PopupWindowMenu(window_, menu); },
         [] {
             if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool returned = false;
        QTimer::singleShot(0, [&] {
            Notifier notifier(u"from the listener", 1);
            EXPECT_TRUE(SeeBox(u"from the listener").found);
            PressBoxOk(u"from the listener");
            returned = QTest::qWaitFor([&] { return notifier.Returned(); }, kSettleMs);
            c.closeInner();
        });
        c.enter();
        EXPECT_TRUE(returned);
    }
}

}  // namespace
