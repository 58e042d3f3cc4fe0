// For tests only: a rectangle that gtest can compare and print, and the rectangle a gadget was
// placed at inside its window.
#pragma once

#include <cstdint>
#include <ostream>

#include "platform/gui/gadgets.h"

struct Rect {
    int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

// The gadget's rectangle inside its parent's client area.
inline Rect Placed(Gadget* gadget) {
    return {GadgetX(gadget), GadgetY(gadget), GadgetWidth(gadget), GadgetHeight(gadget)};
}
