#include "platform/gui/window_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct FitCase {
    const char* what;
    LayoutRect asked;
    std::vector<LayoutRect> screens;
    LayoutRect fitted;
};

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
        EXPECT_EQ(WithinWindowSystem(c.asked, c.screens), c.fitted) << c.what;
    }
}

}  // namespace
