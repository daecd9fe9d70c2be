#include "host/services/display/display_modes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pavo {
namespace {

/// In hertz; 59.94 is as good as 60.
constexpr double rateTolerance = 1.0;

}  // namespace

std::vector<ModeRequest> makeDisplayModes(Size tabletPixels, DisplayPreset preset, bool proMotion) {
    std::vector<ModeRequest> modes;
    const auto add = [&](const ModeRequest& mode) {
        if (std::ranges::find(modes, mode) == modes.end()) modes.push_back(mode);
    };
    const auto addPreset = [&](DisplayPreset each) {
        const Size size = resolution(each, tabletPixels);
        for (const double rate : {refreshRate(proMotion), refreshRate(false)}) {
            add({size, rate});
            if (describe(each).isHiDPI) add({{2 * size.width, 2 * size.height}, rate});
        }
    };

    addPreset(preset);
    std::ranges::for_each(allCases<DisplayPreset>(), addPreset);
    return modes;
}

std::vector<DisplayMode> rankDisplayModes(std::vector<DisplayMode> modes, const ModeRequest& wanted,
                                          bool hiDPI) {
    const auto shortcomings = [&](const DisplayMode& mode) {
        return std::pair(mode.isHiDPI() != hiDPI,
                         std::abs(mode.refreshRate - wanted.refreshRate) >= rateTolerance);
    };
    std::erase_if(modes, [&](const DisplayMode& mode) { return mode.size != wanted.size; });
    std::ranges::stable_sort(modes, {}, shortcomings);
    return modes;
}

}  // namespace pavo
