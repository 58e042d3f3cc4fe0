#include "platform/gui/window_limits.h"

#include <algorithm>

LayoutRect WithinWindowSystem(const LayoutRect& asked, const std::vector<LayoutRect>& screens) {
    LayoutRect fitted = asked;
    fitted.x = std::clamp(asked.x, -kWindowCoordinateLimit, kWindowCoordinateLimit);
    fitted.y = std::clamp(asked.y, -kWindowCoordinateLimit, kWindowCoordinateLimit);
    fitted.width = std::min(asked.width, kWindowCoordinateLimit);
    fitted.height = std::min(asked.height, kWindowCoordinateLimit);
    if (screens.empty()) return fitted;

    int64_t screensArea = 0;
    int64_t left = screens.front().x, top = screens.front().y;
    int64_t right = left, bottom = top;
    for (const LayoutRect& screen : screens) {
        screensArea += int64_t{screen.width} * screen.height;
        left = std::min<int64_t>(left, screen.x);
        top = std::min<int64_t>(top, screen.y);
        right = std::max<int64_t>(right, int64_t{screen.x} + screen.width);
        bottom = std::max<int64_t>(bottom, int64_t{screen.y} + screen.height);
    }
    const int64_t area = int64_t{std::max(fitted.width, 0)} * std::max(fitted.height, 0);
    if (area > screensArea) {
        fitted.width = static_cast<int32_t>(std::min<int64_t>(fitted.width, right - left));
        fitted.height = static_cast<int32_t>(std::min<int64_t>(fitted.height, bottom - top));
    }
    return fitted;
}
