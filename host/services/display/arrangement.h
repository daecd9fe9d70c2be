#pragma once

#include <vector>

#include "platform/displays.h"
#include "shared/protocol/screen_mode.h"

namespace pavo {

/// Those of `displays` that a person can look at, less `excluded`.
std::vector<DisplayInfo> physicalDisplays(std::vector<DisplayInfo> displays, DisplayId excluded);

/// The display that the virtual one goes beside. `physical` must not be empty.
DisplayInfo anchorDisplay(const std::vector<DisplayInfo>& physical);

/// Where a virtual display of `size` goes: against that edge of `anchor`, or beyond those of
/// `displays` that are in the way there.
Point targetOrigin(const Rect& anchor, PavoScreenPosition position, Size size,
                   const std::vector<DisplayInfo>& displays);

/// To whole points, halves away from zero.
Point rounded(Point point);

}  // namespace pavo
