/*
 * Drives WithinWindowSystem and WithinReach through tables of cases. Each case holds an asked
 * rectangle, the screens or work areas, the rectangle expected back, and a description that is
 * printed when it fails. The first table covers clamping to 16-bit coordinates and cutting sizes
 * that are larger in area than all screens together. The second covers rectangles kept because
 * enough of them lies on a work area, and those moved onto the nearest one.
 */
#include "platform/gui/window_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The extremes of int32_t, as a saved file might hold them; a kMax by kMax area only fits because
// the area is multiplied in 64 bits.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// One row of the first table: the asked rectangle, the screens, and what WithinWindowSystem must
// return.
struct FitCase {
    const char* what;
    LayoutRect asked;
    std::vector<LayoutRect> screens;
    LayoutRect fitted;
};

// For example, with two screens the bounds run from -1920 to 1600, so kMax clamps to 32767, the
// area exceeds the screens' total, and the width is cut to 3520. In the "one side negative" case
// the area counts the negative width as 0, so no cut is made and the height stays 32767.
TEST(WindowLimits, BringsOnlyWhatIsOutOfRangeIntoIt) {
    const std::vector<LayoutRect> one{{0, 0, 1600, 1200}};
    const std::vector<LayoutRect> two{{-1920, 0, 1920, 1080}, {0, 0, 1600, 1200}};
    const std::vector<LayoutRect> small{{0, 0, 800, 600}};
    const FitCase cases[] = {
        {"the default, as read", {320, 200, 480, 640}, one, {320, 200, 480, 640}},
        {"taller than the screen but smaller in area",
         {320, 200, 480, 640},
         small,
         {320, 200, 480, 640}},
        {"negative places and sizes, as read", {-1200, -30, -5, -7}, one, {-1200, -30, -5, -7}},
        {"on the edge of the range", {32767, -32767, 100, 100}, one, {32767, -32767, 100, 100}},
        {"places beyond 16 bits", {40000, -40000, 480, 640}, one, {32767, -32767, 480, 640}},
        {"places near 2^31", {kMax, kMin, 480, 640}, one, {32767, -32767, 480, 640}},
        {"a size near 2^31, one screen", {100, 50, kMax - 1, kMax}, one, {100, 50, 1600, 1200}},
        {"a size near 2^31, two screens side by side", {0, 0, kMax, kMax}, two, {0, 0, 3520, 1200}},
        {"a long thin window within the area", {0, 0, 40000, 10}, one, {0, 0, 32767, 10}},
        {"a long window larger than the screens", {0, 0, 40000, 600}, one, {0, 0, 1600, 600}},
        {"no screens: 16 bits only", {kMax, 0, kMax, kMax}, {}, {32767, 0, 32767, 32767}},
        {"one side negative, the other huge", {0, 0, -1, kMax}, one, {0, 0, -1, 32767}},
    };
    for (const FitCase& c : cases) {
        // The description names the failing case, since one test runs them all.
        EXPECT_EQ(WithinWindowSystem(c.asked, c.screens), c.fitted) << c.what;
    }
}

// One row of the second table: the asked rectangle, the work areas, and where WithinReach must
// place it.
struct ReachCase {
    const char* what;
    LayoutRect asked;
    std::vector<LayoutRect> workAreas;
    LayoutRect placed;
};

// At x 1500 a 480-wide window overlaps the 1600-wide area by exactly 100, so it is kept. At 1501
// it overlaps by 99, so it is moved to the last place that fits: 1600 - 480 = 1120.
TEST(WindowLimits, KeepsAReachableRectangleAndMovesAnUnreachableOneOntoTheNearestScreen) {
    // A 1600 x 1200 screen with a task bar of 40 along its bottom.
    const std::vector<LayoutRect> one{{0, 0, 1600, 1160}};
    // A second screen left of the main one, and a third above it, each without a task bar.
    const std::vector<LayoutRect> three{
        {0, 0, 1600, 1160}, {-1920, 100, 1920, 1080}, {0, -1024, 1280, 1024}};
    // In "below the screens where none is", the left screen is nearest: its gap is 0 across and
    // 1820 down, against 520 and 1840 for the main one. The window keeps x -1000 there, and y
    // clamps to 100 + 1080 - 640 = 540.
    const ReachCase cases[] = {
        {"the default, as read", {320, 200, 480, 640}, one, {320, 200, 480, 640}},
        {"larger than the screen but on it, as read",
         {-50, -20, 1800, 1300},
         one,
         {-50, -20, 1800, 1300}},
        {"on a screen left of the main one, as read",
         {-1500, 300, 480, 640},
         three,
         {-1500, 300, 480, 640}},
        {"on a screen above the main one, as read",
         {200, -900, 480, 640},
         three,
         {200, -900, 480, 640}},
        {"across two screens, as read", {-240, 500, 480, 640}, three, {-240, 500, 480, 640}},
        {"100 wide and 30 high on the screen, as read",
         {1500, 1130, 480, 640},
         one,
         {1500, 1130, 480, 640}},
        {"a narrow window wholly on the screen, as read", {10, 10, 50, 20}, one, {10, 10, 50, 20}},
        {"99 wide on the screen: moved in at the right",
         {1501, 200, 480, 640},
         one,
         {1120, 200, 480, 640}},
        {"29 high on the screen: moved up", {300, 1131, 480, 640}, one, {300, 520, 480, 640}},
        {"beyond the bottom right of the only screen",
         {2500, 1200, 480, 640},
         one,
         {1120, 520, 480, 640}},
        {"above and left of the only screen", {-3000, -2000, 480, 640}, one, {0, 0, 480, 640}},
        {"right of the main screen: onto it", {2500, 300, 480, 640}, three, {1120, 300, 480, 640}},
        {"far left: onto the left screen", {-5000, 500, 480, 640}, three, {-1920, 500, 480, 640}},
        {"far above: onto the upper screen", {100, -5000, 480, 640}, three, {100, -1024, 480, 640}},
        {"below the screens where none is", {-1000, 3000, 480, 640}, three, {-1000, 540, 480, 640}},
        {"too large for the screen it goes to: cut to it",
         {3000, 0, 2000, 1500},
         one,
         {0, 0, 1600, 1160}},
        {"the edge of the window system's range",
         {32767, -32767, 480, 640},
         three,
         {800, -1024, 480, 640}},
        {"a negative size, off the screen", {5000, 5000, -5, 0}, one, {1599, 1159, -5, 0}},
        {"no work areas: as read", {5000, 5000, 480, 640}, {}, {5000, 5000, 480, 640}},
    };
    for (const ReachCase& c : cases) {
        EXPECT_EQ(WithinReach(c.asked, c.workAreas), c.placed) << c.what;
    }
}

}  // namespace
