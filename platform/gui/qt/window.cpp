// The main window: creation, maximizing, its client size and its recorded outer rectangle.
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "platform/gui/qt/gadget.h"
#include "platform/gui/qt/qt_text.h"
#include "platform/gui/qt/window_widget.h"
#include "platform/gui/window_limits.h"

namespace {

// Returns null for a null gadget or any other kind, so the window queries below answer 0 for a
// text area or a button.
WindowWidget* AsWindow(Gadget* gadget) {
    if (!gadget || gadget->kind != GadgetKind::Window) return nullptr;
    return static_cast<WindowWidget*>(gadget->widget);
}

}  // namespace

// Every screen's full rectangle and its work area are gathered in the same order, one pair per
// screen.
Gadget* CreateWindow(const Text& title, int32_t x, int32_t y, int32_t width, int32_t height) {
    std::vector<LayoutRect> screens;
    std::vector<LayoutRect> workAreas;  // Each screen less its panels and docks.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
        const QRect work = screen->availableGeometry();
        workAreas.push_back({work.x(), work.y(), work.width(), work.height()});
    }
    // The window tests show the effect: a huge size comes down to the screen's size, and far
    // coordinates are brought into range. A rectangle that is then out of reach is moved onto a
    // work area.
    const LayoutRect outer =
        WithinReach(WithinWindowSystem({x, y, width, height}, screens), workAreas);
    auto widget = std::make_unique<WindowWidget>(
        ToQString(title), QRect(outer.x, outer.y, outer.width, outer.height));
    auto gadget = std::make_unique<Gadget>();
    gadget->kind = GadgetKind::Window;
    gadget->widget = widget.get();
    widget->SetGadget(gadget.get());
    // The raw pointer is taken before KeepGadget takes ownership of both objects, and the window
    // is shown only once it is kept.
    WindowWidget* shown = widget.get();
    Gadget* window = KeepGadget(std::move(gadget), std::move(widget));
    shown->ShowAtFrame();
    return window;
}

void MaximizeWindow(Gadget* window) {
    if (WindowWidget* widget = AsWindow(window)) widget->Maximize();
}

// For a window, this is the client widget below its menu bar. For any other gadget it is the
// gadget's own widget, so CreateTextArea can take either kind as its parent.
QWidget* ClientArea(Gadget* gadget) {
    if (WindowWidget* widget = AsWindow(gadget)) return widget->Client();
    return gadget ? gadget->widget : nullptr;
}

int32_t ClientWidth(Gadget* window) {
    QWidget* area = ClientArea(window);
    return area ? area->width() : 0;
}

int32_t ClientHeight(Gadget* window) {
    QWidget* area = ClientArea(window);
    return area ? area->height() : 0;
}

// The recorded rectangle, not the live frame: the tests show that it does not change while the
// window is minimized.
int32_t WindowX(Gadget* window) {
    WindowWidget* widget = AsWindow(window);
    return widget ? widget->Recorded().x() : 0;
}

int32_t WindowY(Gadget* window) {
    WindowWidget* widget = AsWindow(window);
    return widget ? widget->Recorded().y() : 0;
}

int32_t WindowWidth(Gadget* window) {
    WindowWidget* widget = AsWindow(window);
    return widget ? widget->Recorded().width() : 0;
}

int32_t WindowHeight(Gadget* window) {
    WindowWidget* widget = AsWindow(window);
    return widget ? widget->Recorded().height() : 0;
}

int32_t WindowMaximized(Gadget* window) {
    WindowWidget* widget = AsWindow(window);
    // A minimized window counts as not maximized, even though Qt still reports it as maximized.
    return widget && widget->isMaximized() && !widget->isMinimized() ? 1 : 0;
}
