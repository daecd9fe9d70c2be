#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/geometry.h"
#include "platform/handle.h"

namespace pavo {

/// The standard cursors. Their numbers are the codes that the tablet knows them by.
enum class PavoCursorShape : std::uint8_t {
    arrow = 0,
    iBeam = 1,
    pointingHand = 2,
    openHand = 3,
    closedHand = 4,
    resizeLeftRight = 5,
    resizeUpDown = 6,
    crosshair = 7,
};

/// The desktop's mouse pointer. Thread-safe.
class Pointer {
public:
    virtual ~Pointer() = default;

    virtual std::optional<Point> location() const = 0;

    /// The arrow for every cursor that is none of the others.
    virtual PavoCursorShape shape() const = 0;

    /// Calls `onEvent`, on a thread of its own, whenever the pointer moves or a button changes,
    /// posted input included. The handle is empty when the system does not allow listening.
    virtual Handle listen(std::function<void(Point location)> onEvent) = 0;
};

}  // namespace pavo
