#include "host/services/display/display_modes.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

namespace pavo::test {
namespace {

std::string listFor(DisplayPreset preset, bool proMotion) {
    std::string list;
    for (const auto& [size, rate] : makeDisplayModes({2388, 1668}, preset, proMotion)) {
        list += fmt::format("{}x{}@{} ", size.width, size.height, rate);
    }
    return list;
}

TEST(DisplayModes, ListsTheChosenPresetFirstAndEachModeOnce) {
    EXPECT_EQ(listFor(DisplayPreset::native, false),
              "1194x834@60 2388x1668@60 1016x710@60 2032x1420@60 1374x960@60 2748x1920@60 ");
    EXPECT_EQ(listFor(DisplayPreset::native1x, false),
              "2388x1668@60 1016x710@60 2032x1420@60 1194x834@60 1374x960@60 2748x1920@60 ");
    EXPECT_EQ(listFor(DisplayPreset::native, true),
              "1194x834@120 2388x1668@120 1194x834@60 2388x1668@60 "
              "1016x710@120 2032x1420@120 1016x710@60 2032x1420@60 "
              "1374x960@120 2748x1920@120 1374x960@60 2748x1920@60 ");
}

TEST(DisplayModes, RanksSharpnessAboveRateAndLeavesOtherSizesOut) {
    const Size size{1194, 834}, doubled{2388, 1668};
    const DisplayMode plain120{size, size, 120}, plain60{size, size, 60};
    const DisplayMode sharp120{size, doubled, 120}, sharp60{size, doubled, 59.94};
    const std::vector modes{plain120, {doubled, doubled, 60}, plain60, sharp120, sharp60};

    EXPECT_THAT(rankDisplayModes(modes, {size, 60}, true),
                testing::ElementsAre(sharp60, sharp120, plain60, plain120));
    EXPECT_THAT(rankDisplayModes(modes, {size, 120}, false),
                testing::ElementsAre(plain120, plain60, sharp120, sharp60));
}

}  // namespace
}  // namespace pavo::test
