// The notification box on the main thread and from other threads, including while the main
// thread is inside a box or a popup menu of its own.
#include "platform/notify.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/app_title.h"
#include "platform/gui/events.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/qt/testing/qt_access.h"
#include "platform/gui/testing/event_wait.h"

namespace {

// The deadline for each wait here: for a box to appear, for focus, for timer ticks and for a
// notifier's thread to return.
constexpr int kSettleMs = 3000;

// The visible box whose text is text, or null once the deadline has passed without one.
QMessageBox* FindBox(const QString& text) {
    // qWaitFor runs events between polls. A box that another thread's Notify queues onto the main
    // thread can therefore appear during this wait. If two visible boxes match, the pass keeps the
    // last one found.
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && box->text() == text) found = box;
            }
            return found != nullptr;
        },
        kSettleMs);
    return found;
}

// A box from Notify carries only an OK button. Clicking it finishes the dialog, and for a box from
// another thread that signal sets the promise Notify waits on.
void PressOk(QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }

// Notify on a thread of its own; done() tells whether it has returned.
class Notifier {
  public:
    // The thread starts in the constructor. returned_ is declared before thread_, so it is already
    // initialized when the thread can write it.
    Notifier(const char16_t* text, int32_t serious)
        : thread_([this, text, serious] {
              Notify(text, serious);
              returned_ = true;
          }) {}
    // join blocks until Notify returns, which needs OK pressed first. A Notifier whose box is
    // never answered leaves its scope only after someone closes that box.
    ~Notifier() { thread_.join(); }
    bool Returned() const { return returned_; }

  private:
    // Written on the notifier's thread and read on the main thread, hence atomic.
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

class NotifyTest : public testing::Test {
  protected:
    void SetUp() override {
        SetAppTitle(u"Harkenwire");
        if (!window_) {  // The first window made is the main window; the suite keeps one.
            window_ = CreateWindow(u"Harkenwire", 60, 60, 480, 640);
            area_ = CreateTextArea(0, 0, 200, 200, window_, TextAreaWordWrap | TextAreaReadOnly);
        }
        // Each test starts with the main window active, so focus checks and window-modal boxes
        // have a window to work against.
        GadgetWidget(window_)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(GadgetWidget(window_)));
        DropEvents();
    }

    static Gadget* window_;
    static Gadget* area_;
};

Gadget* NotifyTest::window_ = nullptr;
Gadget* NotifyTest::area_ = nullptr;

TEST_F(NotifyTest, FromAnotherThreadTheMainLoopKeepsRunningUntilOk) {
    // The ticks awaited below come from this timer and show that the main loop keeps running while
    // the box is open.
    CreateTimer(100);
    Notifier notifier(u"Couldn't create server!", 1);
    // FindBox runs the main loop, which takes Notify's queued call and shows the box.
    QMessageBox* box = FindBox(QStringLiteral("Couldn't create server!"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Harkenwire"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // Made with no owner and as non-modal, so no window waits on it.
    EXPECT_EQ(box->parentWidget(), nullptr) << "owned by no window";
    EXPECT_EQ(QApplication::modalWindow(), nullptr) << "the main window is not blocked";

    // The main thread's own loop goes on taking events while the box is open.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(WaitEventOfKind(TimerTick, kSettleMs), TimerTick);
    // Notify still waits on its future, because OK has not been pressed.
    EXPECT_FALSE(notifier.Returned());

    PressOk(box);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifier.Returned(); }, kSettleMs));
}

TEST_F(NotifyTest, OnTheMainThreadTheBoxBelongsToTheMainWindowAndFocusComesBack) {
    MessageView* editor = TextAreaView(area_);
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, kSettleMs));
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Notify on the main thread blocks in exec(), so this zero-delay timer runs inside the box's
    // own loop. It copies the box's properties out before pressing OK, because the box is
    // destroyed once exec() returns.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = FindBox(QStringLiteral("127.0.0.1"));
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        modality = box->windowModality();
        icon = box->icon();
        PressOk(box);
    });
    Notify(u"127.0.0.1", 0);
    EXPECT_EQ(parent, GadgetWidget(window_));
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(icon, QMessageBox::Information);
    // NotifyOnMainThread gives focus back after the box is gone, and that can take events to
    // settle, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, kSettleMs));
}

TEST_F(NotifyTest, FromAnotherThreadWhileTheMainThreadIsInABoxOrAMenu) {
    // A one-entry menu for the popup case.
    Gadget* menu = CreateMenu(u"Clipboard", 0, nullptr);
    CreateMenu(u"Copy selected text", 1, menu);
    struct Case {
        const char* what;
        std::function<void()> enter;  // blocks in a nested loop until closeInner() runs
        std::function<void()> closeInner;
    };
    const Case cases[] = {
        {"in a box", [] { Notify(u"inner box", 0); },
         [] {
             if (QMessageBox* inner = FindBox(QStringLiteral("inner box"))) PressOk(inner);
         }},
        {"in a popup menu", [&] { PopupWindowMenu(window_, menu); },
         [] {
             if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool returned = false;
        // This runs inside the nested loop that c.enter() starts. The other thread's box must show
        // and close there. closeInner then ends the loop, so enter() returns with returned already
        // set.
        QTimer::singleShot(0, [&] {
            Notifier notifier(u"from the listener", 1);
            QMessageBox* box = FindBox(QStringLiteral("from the listener"));
            EXPECT_NE(box, nullptr);
            if (box) PressOk(box);
            returned = QTest::qWaitFor([&] { return notifier.Returned(); }, kSettleMs);
            c.closeInner();
        });
        c.enter();
        EXPECT_TRUE(returned);
    }
}

}  // namespace
