// For tests only: the message boxes that Notify shows.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>

// The visible box whose text is text, or null once deadlineMs have passed without one.
inline QMessageBox* VisibleBox(const QString& text, int deadlineMs) {
    QMessageBox* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && box->text() == text) found = box;
            }
            return found != nullptr;
        },
        deadlineMs));
    return found;
}
