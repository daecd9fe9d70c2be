#include "host/services/display/arrangement.h"

#include <gmock/gmock.h>

namespace pavo::test {
namespace {

using enum DisplayKind;
using enum PavoScreenPosition;
using testing::Field;

TEST(Arrangement, OnlyMonitorsOfAUsefulSizeArePhysical) {
    const std::vector<DisplayInfo> displays{
        {1, external, {0, 0, 100, 100}},       {2, builtIn, {0, 0, 800, 600}},
        {3, external, {0, 0, 99, 600}},        {4, external, {0, 0, 800, 99}},
        {5, unattached, {0, 0, 800, 600}},     {6, virtualDisplay, {0, 0, 800, 600}},
        {7, external, {0, 0, 800, 600}, true},
    };
    EXPECT_THAT(physicalDisplays(displays, 7),
                testing::ElementsAre(Field(&DisplayInfo::id, 1), Field(&DisplayInfo::id, 2)));
}

TEST(Arrangement, TheAnchorIsMainOrElseAtTheOriginOrElseBuiltInOrElseFirst) {
    std::vector<DisplayInfo> physical{{1, external, {900, 0, 800, 600}},
                                      {2, external, {1800, 0, 800, 600}},
                                      {3, builtIn, {0, 700, 800, 600}},
                                      {4, external, {0, 0, 800, 600}},
                                      {5, external, {0, 0, 800, 600}, true}};
    for (const DisplayId expected : {5, 4, 3, 1}) {
        EXPECT_EQ(anchorDisplay(physical).id, expected);
        physical.pop_back();
    }
}

TEST(Arrangement, PlacesTheDisplayAgainstTheAnchorsEdgeInWholePoints) {
    const Rect anchor{0, 0, 1512, 982};
    EXPECT_EQ(targetOrigin(anchor, right, {1194, 834}, {}), (Point{1512, 0}));
    EXPECT_EQ(targetOrigin(anchor, left, {1194, 834}, {}), (Point{-1194, 0}));
    EXPECT_EQ(targetOrigin(anchor, bottom, {1194, 834}, {}), (Point{0, 982}));
    EXPECT_EQ(targetOrigin(anchor, left, {0, 834}, {}), (Point{-1, 0}));
    EXPECT_EQ(targetOrigin({-0.5, -2.5, 683, 400}, right, {1194, 834}, {}), (Point{683, -3}));
}

TEST(Arrangement, GoesBeyondTheDisplaysThatAreInTheWay) {
    const Rect anchor{0, 0, 1000, 800};
    const std::vector<DisplayInfo> displays{{1, external, anchor},
                                            {2, external, {1800, 0, 800.5, 600}},
                                            {3, external, {1000, 300, 800, 600}},
                                            {4, external, {-800, 834, 800, 600}},
                                            {5, virtualDisplay, {-1194, 0, 1194, 834}}};
    EXPECT_EQ(targetOrigin(anchor, right, {1194, 834}, displays), (Point{2601, 0}));
    EXPECT_EQ(targetOrigin(anchor, bottom, {1194, 834}, displays), (Point{0, 900}));
    EXPECT_EQ(targetOrigin(anchor, left, {1194, 834}, displays), (Point{-1194, 0}));
    EXPECT_EQ(targetOrigin(anchor, left, {1374, 960}, displays), (Point{-2174, 0}));
}

}  // namespace
}  // namespace pavo::test
