// An accessible object with no children under a parent of the program's choosing, named by a
// text that the object it stands for does not hold: the menu bar's empty item and the message
// view's notification are such leaves. Main thread only.
#pragma once

#include <QAccessible>
#include <QAccessibleObject>

class AccessibleLeaf : public QAccessibleObject {
  public:
    // For object, a child of parent's accessible object, in role.
    AccessibleLeaf(QObject* object, QObject* parent, QAccessible::Role role);

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // The name, and no other text.
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override { return {}; }

  protected:
    virtual QString Name() const = 0;

  private:
    QObject* parent_;
    QAccessible::Role role_;
};
