/*
 * Checks the arithmetic behind the picture's size: which panels are accepted, how Smooth shrinks
 * the budget, and how a display's shape is fitted into it.
 */
#include "host/controller/stream_size.h"

#include <gtest/gtest.h>

namespace pavo::test {
namespace {

TEST(StreamSize, APanelIsEvenAndWithinBounds) {
    EXPECT_EQ(supportedPanelSize(320, 7680), (Size{320, 7680}));
    // Too small, odd, too large, negative, and a number that would pass as 640 if cut to 32 bits.
    for (const std::int64_t side : {318LL, 321LL, 7682LL, -640LL, (1LL << 32) + 640}) {
        EXPECT_FALSE(supportedPanelSize(side, 480) || supportedPanelSize(480, side)) << side;
    }
}

TEST(StreamSize, SmoothHalvesTheBudgetToAnEvenSizeOfAtLeast640) {
    EXPECT_EQ(streamBudget({2388, 1668}, StreamQuality::fast), (Size{2388, 1668}));
    // Half of 2390 is 1195, lowered to the even 1194. In the next case 480 is raised to 640.
    EXPECT_EQ(streamBudget({2390, 1284}, StreamQuality::smooth), (Size{1194, 642}));
    EXPECT_EQ(streamBudget({1282, 960}, StreamQuality::smooth), (Size{640, 640}));
}

TEST(StreamSize, TakesTheDisplaysShapeWithinTheBudget) {
    const std::pair<Rect, Size> cases[]{
        {{0, 0, 1194, 834}, {2388, 1668}},
        {{0, 0, 1440, 900}, {2388, 1494}},
        {{0, 0, 1024, 1366}, {1250, 1668}},
        {{0, 0, 100, 1000}, {320, 1668}},
        {{}, {2388, 1668}},
    };
    for (const auto& [bounds, size] : cases) {
        EXPECT_EQ(aspectTrueStreamSize(bounds, {2388, 1668}), size) << bounds.width;
    }
}

}  // namespace
}  // namespace pavo::test
