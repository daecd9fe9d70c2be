#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"
#include "shared/settings/stream_quality.h"

namespace pavo {

/// The size that a tablet asks for, if it can be streamed: even, from 320 to 7680 each way.
std::optional<Size> supportedPanelSize(std::int64_t width, std::int64_t height);

/// The most pixels that a stream may have: the panel's, or half each way when it is to be smooth.
Size streamBudget(Size panel, StreamQuality quality);

/// The largest even size of the display's shape that fits the budget, give or take a pixel.
Size aspectTrueStreamSize(Rect displayBounds, Size budget);

/// Whether a display has taken the panel's shape. One without bounds never will, and so counts.
bool hasAspectOf(Rect displayBounds, Size panel);

}  // namespace pavo
