#include "platform/gui/qt/view_announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

#include "platform/gui/qt/accessible_leaf.h"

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
class NoteAccessible : public AccessibleLeaf {
  public:
    NoteAccessible(QObject* note, QObject* bar, const QString* text)
        : AccessibleLeaf(note, bar, QAccessible::Notification), text_(text) {}

  protected:
    QString Name() const override { return *text_; }

  private:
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
