/*
 * Turns a preset and the tablet's pixel size into an even size for the virtual display, and builds
 * the text id of a display mode. Two presets scale half the pixel size by a factor; the others
 * only halve it or keep it.
 */
#include "shared/settings/display_preset.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace pavo {
namespace {

constexpr double largerTextFactor = 0.85;
constexpr double moreSpaceFactor = 1.15;

int madeEven(int value) {
    return value % 2 == 0 ? value : value + 1;
}

int roundedEven(double value) {
    return madeEven(static_cast<int>(std::lround(value)));
}

/// The height follows from the evened width, which keeps the shape as true as it can be.
Size scaledFromNative(Size pixels, double factor) {
    // Without this a zero width would make the aspect 0 and the height below 0 / 0.
    if (pixels.width == 0) return {};
    const double aspect = static_cast<double>(pixels.width) / std::max(pixels.height, 1);
    // For 2388x1668 at 0.85 this is 1014.9, rounded to 1015 and evened to 1016; the height is then
    // 1016 / 1.4317 = 709.7, so 710.
    const int width = roundedEven(pixels.width * 0.5 * factor);
    return {width, roundedEven(width / aspect)};
}

}  // namespace

Size resolution(DisplayPreset preset, Size tabletPixels) {
    const auto [width, height] = tabletPixels;
    switch (preset) {
        case DisplayPreset::largerText: return scaledFromNative(tabletPixels, largerTextFactor);
        case DisplayPreset::moreSpace: return scaledFromNative(tabletPixels, moreSpaceFactor);
        case DisplayPreset::native: return {madeEven(width / 2), madeEven(height / 2)};
        case DisplayPreset::native1x: break;
    }
    return {madeEven(width), madeEven(height)};
}

std::string DisplayModeInfo::id() const {
    // fmt writes 60.0 as "60", so whole rates get their ".0" here, while 59.94 already has its
    // decimals.
    const bool isWhole = std::trunc(refreshRate) == refreshRate;
    return fmt::format("{}x{}@{}{}Hz", logicalWidth, logicalHeight, refreshRate,
                       isWhole ? ".0" : "");
}

}  // namespace pavo
