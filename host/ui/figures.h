#pragma once

#include <cstdint>
#include <string>

namespace pavo::ui {

// The live figures of a stream, as the popover and the assistant show them. The tablet reports some
// of them itself, as any number at all: past what a glance takes in, they say only that it is more.

std::string framesPerSecondFigure(std::int64_t fps);
std::string latencyFigure(std::int64_t milliseconds);

/// With one decimal, or a dash while none is known.
std::string bitrateFigure(double mbps);

}  // namespace pavo::ui
