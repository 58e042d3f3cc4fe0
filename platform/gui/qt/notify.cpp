// The notification box, over QMessageBox.
#include "platform/notify.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <future>

#include "platform/app_title.h"
#include "platform/gui/qt/gadget.h"
#include "platform/gui/qt/qt_text.h"

namespace {

// Title-bar buttons that window managers put beside a box's caption at most (its icon,
// minimize, maximize, close), each taken as two lines of text wide.
constexpr int kTitleBarButtons = 4;

// A box is as wide as its text, and an address is short: the window manager would cut the
// caption to its first letter. A row of no height below the text keeps the box as wide as
// the caption in a bold title font needs beside the title bar's buttons.
void LeaveRoomForCaption(QMessageBox& box) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(box.windowTitle()) + kTitleBarButtons * 2 * metrics.height();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

std::unique_ptr<QMessageBox> MakeBox(const Text& text, int32_t serious, QWidget* owner,
                                     Qt::WindowModality modality) {
    auto box = std::make_unique<QMessageBox>(
        serious ? QMessageBox::Warning : QMessageBox::Information, ToQString(AppTitle()),
        ToQString(text), QMessageBox::Ok, owner);
    // In this order: a message box resets its window flags when its modality changes.
    box->setWindowModality(modality);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    LeaveRoomForCaption(*box);
    return box;
}

// On the main thread: a box modal to the main window; the focus goes back where it was.
void NotifyOnMainThread(const Text& text, int32_t serious) {
    FlushAllTextAreas();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const Gadget* window = MainWindowGadget();
    std::unique_ptr<QMessageBox> box =
        MakeBox(text, serious, window ? window->widget : nullptr, Qt::WindowModal);
    box->exec();
    box.reset();
    if (focus) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

void Notify(const Text& text, int32_t serious) {
    if (QThread::currentThread() == qApp->thread()) {
        NotifyOnMainThread(text, serious);
        return;
    }
    // Any other thread: the main thread shows a box that belongs to no window and blocks
    // nothing, whatever loop it is in (the program's own, a popup menu's or another box's);
    // only the caller waits for OK.
    std::promise<void> closed;
    std::future<void> done = closed.get_future();
    QMetaObject::invokeMethod(
        qApp,
        [&closed, text, serious] {
            QMessageBox* box = MakeBox(text, serious, nullptr, Qt::NonModal).release();
            box->setAttribute(Qt::WA_DeleteOnClose);  // From here on Qt owns the box.
            QObject::connect(box, &QDialog::finished, [&closed] { closed.set_value(); });
            box->show();
        },
        Qt::QueuedConnection);
    done.wait();
}
