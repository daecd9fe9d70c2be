#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace pavo {

using DisplayId = std::uint32_t;
constexpr DisplayId noDisplay = 0;

/// Where the displays are. Thread-safe, and cheap enough to ask for every input event.
class DisplayLayout {
public:
    virtual ~DisplayLayout() = default;

    /// `noDisplay` when every display is off.
    virtual DisplayId mainDisplay() const = 0;

    /// Empty for a display that is gone.
    virtual Rect bounds(DisplayId display) const = 0;
};

}  // namespace pavo
