// The range of window rectangles that the window system can take. X keeps positions and sizes
// in 16 bits, and a window is drawn through a buffer as large as its area, so a saved rectangle
// far outside that range (a width near 2^31 asks for gigabytes of shared memory) is brought into
// it before the window is made. Pure arithmetic, any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/layout.h"

// The largest coordinate, and the largest width or height, that every window system takes.
constexpr int32_t kWindowCoordinateLimit = 32767;

// Returns asked with x and y brought into -32,767 to 32,767 and width and height to at most
// 32,767; then, when the area is larger than all screens together, width and height are cut
// to the width and height of the rectangle that bounds the screens. Negative sizes, and
// everything already inside the range, stay as they are. Without screens only the first rule
// applies.
LayoutRect WithinWindowSystem(const LayoutRect& asked, const std::vector<LayoutRect>& screens);
