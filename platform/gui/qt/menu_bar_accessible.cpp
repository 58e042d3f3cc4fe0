/*
 * Gives a menu-bar item with no text and no submenu an accessibility interface of its own, with a
 * fixed name. A factory installed once with Qt's accessibility picks out such QActions, and
 * EmptyItemAccessible reports the item's state and screen rectangle from the bar it sits in. Every
 * other object is left to Qt's other factories.
 */
#include "platform/gui/qt/menu_bar_accessible.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>

#include "platform/gui/gadgets.h"
#include "platform/gui/qt/accessible_leaf.h"

namespace {

class EmptyItemAccessible : public AccessibleLeaf {
  public:
    EmptyItemAccessible(QAction* action, QMenuBar* bar)
        : AccessibleLeaf(action, bar, QAccessible::MenuItem), bar_(bar) {}

    QAction* Action() const { return static_cast<QAction*>(object()); }

    // Invisible follows the bar itself. Focused holds while the bar's active action is this item,
    // as when it is reached by keyboard.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !bar_->isVisible();
        state.focused = bar_->activeAction() == Action();
        return state;
    }
    QRect rect() const override {
        // actionGeometry is in the bar's coordinates, and the interface reports screen
        // coordinates.
        const QRect inBar = bar_->actionGeometry(Action());
        return QRect(bar_->mapToGlobal(inBar.topLeft()), inBar.size());
    }

  protected:
    QString Name() const override { return QString::fromUtf16(kEmptyMenuItemName); }

  private:
    QMenuBar* bar_;
};

QAccessibleInterface* MenuBarFactory(const QString& className, QObject* object) {
    // Returning null lets Qt fall back to its other factories and default interfaces.
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    auto* bar = action ? qobject_cast<QMenuBar*>(action->parent()) : nullptr;
    if (!bar || !action->text().isEmpty() || action->menu()) return nullptr;
    return new EmptyItemAccessible(action, bar);
}

}  // namespace

void InstallMenuBarAccessibility() {
    // A function-local static is initialised once, so the factory is installed only on the first
    // call.
    static const bool installed = [] {
        QAccessible::installFactory(MenuBarFactory);
        return true;
    }();
    (void)installed;
}
