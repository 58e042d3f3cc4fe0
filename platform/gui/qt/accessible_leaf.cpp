/*
 * Accessible leaf whose parent is Qt's interface for the stored object and whose only text is
 * Name().
 */
#include "platform/gui/qt/accessible_leaf.h"

AccessibleLeaf::AccessibleLeaf(QObject* object, QObject* parent, QAccessible::Role role)
    : QAccessibleObject(object), parent_(parent), role_(role) {}

QAccessibleInterface* AccessibleLeaf::parent() const {
    return QAccessible::queryAccessibleInterface(parent_);
}

QString AccessibleLeaf::text(QAccessible::Text kind) const {
    return kind == QAccessible::Name ? Name() : QString();
}
