/*
 * Checks the resolution computed for each preset and tablet size, and the text that identifies a
 * display mode.
 */
#include "shared/settings/display_preset.h"

#include <gtest/gtest.h>

namespace pavo::test {
namespace {

using enum DisplayPreset;

TEST(DisplayPreset, GivesEvenSizesOfTheTabletsShape) {
    // Odd results go up to the next even number: half of 2266x1490 is 1133x745, which becomes
    // 1134x746. A side of 0 beside a nonzero one still gives 2, but an empty tablet size stays
    // empty.
    const struct {
        DisplayPreset preset;
        Size tablet, expected;
    } cases[] = {
        {largerText, {2388, 1668}, {1016, 710}},
        {native, {2388, 1668}, {1194, 834}},
        {moreSpace, {2388, 1668}, {1374, 960}},
        {native1x, {2389, 1667}, {2390, 1668}},
        {moreSpace, {2048, 1536}, {1178, 884}},
        {largerText, {2048, 1536}, {870, 654}},
        {moreSpace, {1668, 2388}, {960, 1374}},
        {native, {2266, 1490}, {1134, 746}},
        {moreSpace, {3, 0}, {2, 2}},
        {moreSpace, {0, 0}, {0, 0}},
    };
    for (const auto& [preset, tablet, expected] : cases) {
        EXPECT_EQ(resolution(preset, tablet), expected) << rawValue(preset) << " " << tablet.width;
    }
}

TEST(DisplayModeInfo, NamesItsRateWithAFraction) {
    // A whole rate keeps one decimal.
    EXPECT_EQ((DisplayModeInfo{2388, 1668, 0, 0, 120}.id()), "2388x1668@120.0Hz");
    EXPECT_EQ((DisplayModeInfo{1194, 834, 0, 0, 59.94}.id()), "1194x834@59.94Hz");
}

}  // namespace
}  // namespace pavo::test
