// For tests only: text for text areas, and a text area made ready for the keyboard.
#pragma once

#include <QString>
#include <QTest>

#include "platform/gui/qt/testing/qt_access.h"

// Numbered lines of 40 characters, line feed included, from line first on.
inline QString NumberedLines(int first, int count) {
    QString text;
    text.reserve(count * 40);
    for (int i = first; i < first + count; ++i) {
        text += QStringLiteral("line %1").arg(i, 9, 10, QLatin1Char('0')).leftJustified(39, '.');
        text += QLatin1Char('\n');
    }
    return text;
}

// Activates window and gives textArea the keyboard focus; returns whether both happened within
// timeoutMs each.
inline bool FocusTextArea(Gadget* window, Gadget* textArea, int timeoutMs) {
    GadgetWidget(window)->activateWindow();
    if (!QTest::qWaitForWindowActive(GadgetWidget(window), timeoutMs)) return false;
    MessageView* view = TextAreaView(textArea);
    view->setFocus();
    return QTest::qWaitFor([view] { return view->hasFocus(); }, timeoutMs);
}
