#include "platform/gui/qt/view_announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace {

// The status bar: no text of its own, the notification its one child.
class BarAccessible : public QAccessibleObject {
  public:
    BarAccessible(QObject* bar, QWidget* view, QObject* note)
        : QAccessibleObject(bar), view_(view), note_(note) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_);
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(note_) : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == note_ ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override { return {}; }

  private:
    QWidget* view_;
    QObject* note_;
};

// The notification: named by what was last announced.
class NoteAccessible : public QAccessibleObject {
  public:
    NoteAccessible(QObject* note, QObject* bar, const QString* text)
        : QAccessibleObject(note), bar_(bar), text_(text) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? *text_ : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

  private:
    QObject* bar_;
    const QString* text_;
};

}  // namespace

ViewAnnouncement::ViewAnnouncement(QWidget* view)
    : view_(view), bar_(new QObject(view)), note_(new QObject(view)) {}

QAccessibleInterface* ViewAnnouncement::Bar() {
    // Made when first asked for; the accessibility cache owns them from then on and lets them
    // go with their objects.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(bar_)) return made;
    QAccessible::registerAccessibleInterface(new NoteAccessible(note_, bar_, &text_));
    auto* bar = new BarAccessible(bar_, view_, note_);
    QAccessible::registerAccessibleInterface(bar);
    return bar;
}

void ViewAnnouncement::Tell(const QString& text) {
    text_ = text;
    if (!QAccessible::isActive()) return;
    Bar();
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(note_);
    // Readers that keep names hear of the new one before the notification shows.
    QAccessibleEvent named(note, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
