#pragma once

#include "platform/geometry.h"

namespace pavo {

/// A pixel of the root window, whose top left corner is (0, 0).
struct XPixel {
    int x = 0;
    int y = 0;

    bool operator==(const XPixel&) const = default;
};

/// A part of the root window, in its pixels.
struct XArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    XPixel origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }

    /// The right and bottom edges are outside.
    bool contains(XPixel pixel) const {
        return pixel.x >= x && pixel.x < maxX() && pixel.y >= y && pixel.y < maxY();
    }

    bool operator==(const XArea&) const = default;
};

}  // namespace pavo
