// Edge modes and the rectangles of gadgets inside a window.
#include <algorithm>

#include "platform/gui/qt/gadget.h"

namespace {

// The rectangle in the parent's coordinates, as QWidget::geometry gives it.
LayoutRect RectOf(const QWidget& widget) {
    const QRect r = widget.geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace

// Windows, null gadgets and gadgets without a widget (menu entries) get no layout. The reference
// rectangle is stored with the parent's client size at this moment, clamped to at least 1, so a
// missing or zero-sized area is recorded as 1 by 1.
void SetLayoutFrom(Gadget* gadget, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (!gadget || !gadget->widget || gadget->kind == GadgetKind::Window) return;
    const QWidget* area = ClientArea(gadget->parent);
    gadget->layout = EdgeLayout{left,
                                right,
                                top,
                                bottom,
                                {x, y, width, height},
                                std::max(area ? area->width() : 0, 1),
                                std::max(area ? area->height() : 0, 1)};
}

// The widget's current geometry becomes the reference. The window check happens in SetLayoutFrom.
void SetLayout(Gadget* gadget, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (!gadget || !gadget->widget) return;
    const LayoutRect r = RectOf(*gadget->widget);
    SetLayoutFrom(gadget, r.x, r.y, r.width, r.height, left, right, top, bottom);
}

// The window must be non-null and have a client area, since neither is checked. A child that has a
// layout always has a widget, because SetLayoutFrom sets layouts only on gadgets with widgets.
void PlaceChildren(Gadget* window) {
    const QWidget* area = ClientArea(window);
    for (Gadget* child : window->children) {
        if (!child->layout) continue;
        const LayoutRect r = PlaceByEdges(*child->layout, area->width(), area->height());
        child->widget->setGeometry(r.x, r.y, r.width, r.height);
    }
}

// This and the three getters below give 0 for a null gadget or a menu entry. Positions are
// relative to the widget's parent.
int32_t GadgetX(Gadget* gadget) { return gadget && gadget->widget ? gadget->widget->x() : 0; }

int32_t GadgetY(Gadget* gadget) { return gadget && gadget->widget ? gadget->widget->y() : 0; }

int32_t GadgetWidth(Gadget* gadget) {
    return gadget && gadget->widget ? gadget->widget->width() : 0;
}

int32_t GadgetHeight(Gadget* gadget) {
    return gadget && gadget->widget ? gadget->widget->height() : 0;
}
