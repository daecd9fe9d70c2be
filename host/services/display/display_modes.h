#pragma once

#include <vector>

#include "platform/displays.h"
#include "shared/settings/display_preset.h"

namespace pavo {

constexpr int refreshRate(bool proMotion) {
    return proMotion ? 120 : 60;
}

/// The modes of every preset, each once, beginning with the one for `preset` itself.
std::vector<ModeRequest> makeDisplayModes(Size tabletPixels, DisplayPreset preset, bool proMotion);

/// Those of `modes` that have the wanted size, best first: the right sharpness counts for more than
/// the right rate.
std::vector<DisplayMode> rankDisplayModes(std::vector<DisplayMode> modes, const ModeRequest& wanted,
                                          bool hiDPI);

}  // namespace pavo
