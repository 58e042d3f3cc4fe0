// Edge modes and the rectangles of gadgets inside a window.
#include <algorithm>

#include "platform/gui/win32/gadget.h"

namespace {

// A child's rectangle in its parent's client coordinates.
RECT PlacedRect(const Gadget* gadget) {
    RECT rect{};
    // Top-level windows and menu entries, which have no handle, give an all-zero rectangle, so
    // GadgetX, GadgetWidth and the others read 0 for them.
    if (!gadget || !gadget->hwnd || gadget->kind == GadgetKind::Window) return rect;
    GetWindowRect(gadget->hwnd, &rect);
    // A RECT is two POINTs, left-top and right-bottom, so both corners are mapped from screen to
    // parent client coordinates at once.
    MapWindowPoints(HWND_DESKTOP, GetParent(gadget->hwnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

void SetLayoutFrom(Gadget* gadget, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t left, int32_t right, int32_t top, int32_t bottom) {
    // Only a child control that has a parent takes a layout; any other gadget is left unchanged.
    if (!gadget || !gadget->hwnd || gadget->kind == GadgetKind::Window || !gadget->parent) return;
    RECT client{};
    GetClientRect(gadget->parent->hwnd, &client);
    // The parent's client size at this moment becomes the reference that PlaceChildren later
    // places from. It is kept at one pixel or more, so a zero-size client never becomes the
    // reference.
    gadget->layout = EdgeLayout{left,
                                right,
                                top,
                                bottom,
                                {x, y, width, height},
                                std::max<int32_t>(client.right, 1),
                                std::max<int32_t>(client.bottom, 1)};
}

void SetLayout(Gadget* gadget, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    // The child's current placement becomes its reference rectangle.
    const RECT r = PlacedRect(gadget);
    SetLayoutFrom(gadget, r.left, r.top, r.right - r.left, r.bottom - r.top, left, right, top,
                  bottom);
}

void PlaceChildren(Gadget* window) {
    RECT client{};
    GetClientRect(window->hwnd, &client);
    // One deferred move for all children, so that they appear in their new places together.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(window->children.size()));
    for (Gadget* child : window->children) {
        // Children without edge modes keep their place.
        if (!child->layout) continue;
        const LayoutRect r = PlaceByEdges(*child->layout, client.right, client.bottom);
        // Once BeginDeferWindowPos or a DeferWindowPos returns null, moves stays null; after that
        // no further child is deferred and EndDeferWindowPos is skipped.
        if (moves) {
            moves = DeferWindowPos(moves, child->hwnd, nullptr, r.x, r.y, r.width, r.height,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (moves) EndDeferWindowPos(moves);
}

int32_t GadgetX(Gadget* gadget) { return PlacedRect(gadget).left; }

int32_t GadgetY(Gadget* gadget) { return PlacedRect(gadget).top; }

int32_t GadgetWidth(Gadget* gadget) {
    const RECT r = PlacedRect(gadget);
    return r.right - r.left;
}

int32_t GadgetHeight(Gadget* gadget) {
    const RECT r = PlacedRect(gadget);
    return r.bottom - r.top;
}
