/*
 * Lets tests drive Qt gadgets as a user would: resizing, focusing, clicking, selecting, using the
 * clipboard and choosing in popup menus. Calls that depend on the window system wait up to a
 * deadline for the effect and return either way.
 */
#include "platform/gui/testing/drive.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"

namespace {

constexpr int kPopupDeadlineMs = 2000;
constexpr int kResizeDeadlineMs = 2000;
constexpr int kFocusDeadlineMs = 2000;

}  // namespace

void ResizeWindow(Gadget* window, int32_t width, int32_t height) {
    QWidget* widget = GadgetWidget(window);
    const QSize before = WindowClient(window)->size();
    const QWindow* handle = widget->windowHandle();
    // The requested size includes the frame, and subtracting the margins gives the widget's size.
    // For example, 640 by 480 with margins 1, 30, 1, 1 resizes to 638 by 449. With no native
    // window yet, the margins are zero.
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    widget->resize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
    // A window system that refuses the size leaves the client area as it was; the test that
    // asked then sees that.
    static_cast<void>(
        QTest::qWaitFor([&] { return WindowClient(window)->size() != before; }, kResizeDeadlineMs));
}

bool FocusGadget(Gadget* gadget) {
    QWidget* widget = GadgetWidget(gadget);
    widget->activateWindow();
    // Focus set in an inactive window does not show in hasFocus, so the window is activated first.
    if (!QTest::qWaitForWindowActive(widget->window(), kFocusDeadlineMs)) return false;
    widget->setFocus();
    return QTest::qWaitFor([widget] { return widget->hasFocus(); }, kFocusDeadlineMs);
}

bool GadgetFocused(Gadget* gadget) { return GadgetWidget(gadget)->hasFocus(); }

void ClickButton(Gadget* button) { QTest::mouseClick(GadgetWidget(button), Qt::LeftButton); }

void RightClickTextArea(Gadget* textArea, int32_t x, int32_t y) {
    QWidget* viewport = TextAreaView(textArea)->viewport();
    // Press and release at one viewport point make a right click.
    QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(x, y));
    QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(x, y));
}

void SelectText(Gadget* textArea, int32_t position, int32_t length) {
    // Select takes a start and an end, so the length becomes position plus length.
    TextAreaView(textArea)->Select(position, position + length);
}

Text SelectedText(Gadget* textArea) { return ToText(TextAreaView(textArea)->SelectedText()); }

void SetClipboardText(const Text& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

Text ClipboardText() { return ToText(QGuiApplication::clipboard()->text()); }

// Text is expected back from the clipboard unchanged.
Text AsOnClipboard(const Text& text) { return text; }

void ChooseInNextPopup(int32_t index) {
    // Queued so that it runs inside the popup's loop once the caller's next blocking call opens
    // the menu. An index outside the menu's entries clicks nothing.
    QTimer::singleShot(0, [index] {
        QMenu* menu = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            kPopupDeadlineMs);
        if (!shown) return;
        if (index >= 0 && index < menu->actions().size()) {
            QAction* entry = menu->actions().at(index);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        }
        // If the popup is still open after the deadline, it is closed so that the caller does not
        // stay blocked in its loop.
        QTimer::singleShot(kPopupDeadlineMs, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
    });
}
