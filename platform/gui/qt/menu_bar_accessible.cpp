#include "platform/gui/qt/menu_bar_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QMenuBar>

namespace {

class EmptyItemAccessible : public QAccessibleObject {
  public:
    EmptyItemAccessible(QAction* action, QMenuBar* bar) : QAccessibleObject(action), bar_(bar) {}

    QAction* Action() const { return static_cast<QAction*>(object()); }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? QStringLiteral("Empty menu, does nothing") : QString();
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !bar_->isVisible();
        state.focused = bar_->activeAction() == Action();
        return state;
    }
    QRect rect() const override {
        const QRect inBar = bar_->actionGeometry(Action());
        return QRect(bar_->mapToGlobal(inBar.topLeft()), inBar.size());
    }

  private:
    QMenuBar* bar_;
};

QAccessibleInterface* MenuBarFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    auto* bar = action ? qobject_cast<QMenuBar*>(action->parent()) : nullptr;
    if (!bar || !action->text().isEmpty() || action->menu()) return nullptr;
    return new EmptyItemAccessible(action, bar);
}

}  // namespace

void InstallMenuBarAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(MenuBarFactory);
        return true;
    }();
    (void)installed;
}
