// The range of window rectangles that the window system can take, and the part of a window that
// must lie on a screen for the user to reach it. X keeps positions and sizes in 16 bits, and a
// window is drawn through a buffer as large as its area, so a saved rectangle far outside that
// range (a width near 2^31 asks for gigabytes of shared memory) is brought into it before the
// window is made. A saved rectangle that lies on no screen (its monitor has been unplugged, or
// the file was edited) would open a window nobody can see or reach, so it is moved onto the
// nearest screen. Pure arithmetic, any thread.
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

// The part of a window that must lie on a screen's work area for the user to reach it: about a
// title bar's height, and this much of its width (or all of it, when it is smaller).
constexpr int32_t kReachableWidth = 100;
constexpr int32_t kReachableHeight = 30;

// Returns asked as it is when it overlaps the work area of some screen by at least
// kReachableWidth across and kReachableHeight down (by all of its width or height, when that
// is smaller), negative places on screens left of or above the main one included. Otherwise
// returns it moved onto the work area nearest to it, by as little as it takes, keeping its size
// where that fits the work area and cut to the work area where it does not. Without work areas,
// asked.
LayoutRect WithinReach(const LayoutRect& asked, const std::vector<LayoutRect>& workAreas);
