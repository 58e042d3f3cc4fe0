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

namespace {

// How far apart two ranges of one axis are: 0 when they meet or overlap.
int64_t Gap(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength) {
    return std::max<int64_t>(
        {otherStart - (start + length), start - (otherStart + otherLength), 0});
}

// How much two ranges of one axis overlap, 0 when they do not.
int64_t Overlap(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength) {
    return std::max<int64_t>(
        std::min(start + length, otherStart + otherLength) - std::max(start, otherStart), 0);
}

// Where a range of the given length goes within an area's range: where it was, moved in by as
// little as it takes.
int32_t MovedInto(int32_t start, int32_t length, int32_t areaStart, int32_t areaLength) {
    const int64_t last = int64_t{areaStart} + areaLength - length;
    return static_cast<int32_t>(
        std::clamp<int64_t>(start, areaStart, std::max<int64_t>(last, areaStart)));
}

}  // namespace

LayoutRect WithinReach(const LayoutRect& asked, const std::vector<LayoutRect>& workAreas) {
    // A rectangle without area counts as one pixel at its place.
    const int32_t width = std::max(asked.width, 1);
    const int32_t height = std::max(asked.height, 1);
    const LayoutRect* nearest = nullptr;
    int64_t nearestDistance = 0;
    int64_t nearestOverlap = 0;  // Among areas equally near, the one with most of the window.
    for (const LayoutRect& area : workAreas) {
        const int64_t across = Overlap(asked.x, width, area.x, area.width);
        const int64_t down = Overlap(asked.y, height, area.y, area.height);
        if (across >= std::min(width, kReachableWidth) &&
            down >= std::min(height, kReachableHeight)) {
            return asked;
        }
        const int64_t dx = Gap(asked.x, width, area.x, area.width);
        const int64_t dy = Gap(asked.y, height, area.y, area.height);
        const int64_t distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearestDistance ||
            (distance == nearestDistance && across * down > nearestOverlap)) {
            nearest = &area;
            nearestDistance = distance;
            nearestOverlap = across * down;
        }
    }
    if (nearest == nullptr) return asked;

    LayoutRect moved = asked;
    moved.width = std::min(asked.width, nearest->width);
    moved.height = std::min(asked.height, nearest->height);
    moved.x = MovedInto(asked.x, std::max(moved.width, 1), nearest->x, nearest->width);
    moved.y = MovedInto(asked.y, std::max(moved.height, 1), nearest->y, nearest->height);
    return moved;
}
