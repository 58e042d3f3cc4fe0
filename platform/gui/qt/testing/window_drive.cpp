/*
 * Answers a test's questions about a window through its Qt widget: where the window system put its
 * frame, how many screens there are, the primary screen's work area, whether the window shows and
 * its caption. It can also ask the window to close or hide it. Each call acts on the live widget
 * at once.
 */
#include "platform/gui/testing/window_drive.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/testing/qt_access.h"

Rect WindowFrame(Gadget* window) {
    // The native window's frame, with its decorations, unlike the widget's own geometry, which
    // leaves them out.
    const QRect frame = GadgetWidget(window)->windowHandle()->frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

int32_t ScreenCount() { return static_cast<int32_t>(QGuiApplication::screens().size()); }

Rect ScreenWorkArea() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    return {screen.x(), screen.y(), screen.width(), screen.height()};
}

bool WindowShown(Gadget* window) { return GadgetWidget(window)->isVisible(); }

Text WindowCaption(Gadget* window) { return ToText(GadgetWidget(window)->windowTitle()); }

void AskWindowToClose(Gadget* window) { GadgetWidget(window)->close(); }

void HideWindow(Gadget* window) { GadgetWidget(window)->hide(); }
