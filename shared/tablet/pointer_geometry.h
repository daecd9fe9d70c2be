#pragma once

#include "platform/geometry.h"

namespace pavo {

/// Maps between the tablet's view, in points, and the picture that is centred in it, where each
/// axis runs from 0 to 1.
struct PavoPointerGeometry {
    struct ViewSize {
        double width = 0;
        double height = 0;
    };

    /// The share of the view's width and height that the picture covers. Both are positive.
    struct ContentFraction {
        float x = 1;
        float y = 1;
    };

    /// How far the pointer floats above the finger in `PavoTouchMode::touchPointer`.
    static constexpr double pointerOffset = 75;
    static constexpr double metric60 = 60;
    static constexpr double metric90 = 90;
    static constexpr double metric36 = 36;

    /// A point beside the picture lands on its edge.
    static Point normalizedPoint(Point viewPoint, ViewSize viewSize, ContentFraction fraction);

    static Point viewPoint(Point normalized, ViewSize viewSize, ContentFraction fraction);

    /// As `normalizedPoint`, but `offset` above the touch. Across the picture's last `rampHeight`
    /// points the pointer catches up with the finger, so that it can reach the bottom edge.
    static Point normalizedOffsetPoint(Point viewPoint, ViewSize viewSize, ContentFraction fraction,
                                       double offset, double rampHeight);
};

}  // namespace pavo
