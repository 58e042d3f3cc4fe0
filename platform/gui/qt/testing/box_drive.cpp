/*
 * Lets tests drive message boxes: find a visible box by its text, report what it shows, and press
 * its OK. AnswerBoxWhenShown must come before the blocking call that opens a box, and AnsweredBox
 * after that call returns. The two share answered and answerDone.
 */
#include "platform/gui/testing/box_drive.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/message_boxes.h"
#include "platform/gui/qt/testing/qt_access.h"

namespace {

constexpr int kBoxDeadlineMs = 3000;

// Shared between the queued answer and AnsweredBox, both on the main thread.
SeenBox answered;
bool answerDone = false;

BoxIcon IconOf(const QMessageBox& box) {
    switch (box.icon()) {
        case QMessageBox::Information:
            return BoxIcon::Information;
        case QMessageBox::Warning:
            return BoxIcon::Warning;
        default:
            return BoxIcon::Other;
    }
}

}  // namespace

SeenBox SeeBox(const Text& text) {
    SeenBox seen;
    const QMessageBox* box = VisibleBox(ToQString(text), kBoxDeadlineMs);
    // With no such box by the deadline, found stays false.
    if (!box) return seen;
    seen.found = true;
    seen.caption = ToText(box->windowTitle());
    seen.text = ToText(box->text());
    seen.icon = IconOf(*box);
    seen.buttons = static_cast<int32_t>(box->buttons().size());
    seen.ok = box->button(QMessageBox::Ok) != nullptr;
    seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    Gadget* main = MainWindowGadget();
    // owned is true for any parent, but owner is set only when that parent is the main window.
    seen.owned = box->parentWidget() != nullptr;
    if (main && box->parentWidget() == GadgetWidget(main)) seen.owner = main;
    seen.mainWindowBlocked = main && WindowBlocked(main);
    return seen;
}

void PressBoxOk(const Text& text) {
    if (QMessageBox* box = VisibleBox(ToQString(text), kBoxDeadlineMs)) {
        box->button(QMessageBox::Ok)->click();
    }
}

void AnswerBoxWhenShown(const Text& text) {
    answered = SeenBox();
    answerDone = false;
    // The box runs a loop of its own on the main thread, which takes this once it is open.
    QTimer::singleShot(0, [text] {
        answered = SeeBox(text);
        PressBoxOk(text);
        // Set last, so AnsweredBox sees the full report.
        answerDone = true;
    });
}

SeenBox AnsweredBox() {
    // On a timeout this returns whatever answered holds, which is the empty report if the box
    // never came.
    static_cast<void>(QTest::qWaitFor([] { return answerDone; }, kBoxDeadlineMs));
    return answered;
}

bool WindowBlocked(Gadget* window) {
    // A window-modal box blocks the window it belongs to; an application-modal one, every one.
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return false;
    // A window-modal box blocks only the window that is its transient parent.
    return modal->modality() == Qt::ApplicationModal ||
           modal->transientParent() == GadgetWidget(window)->windowHandle();
}
