/*
 * Converts touches to picture positions and back. Both directions place the picture with
 * `pictureIn`, so they agree on where it lies, and `shareOf` turns a distance into a share of its
 * length.
 */
#include "shared/tablet/pointer_geometry.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

Rect pictureIn(PavoPointerGeometry::ViewSize view, PavoPointerGeometry::ContentFraction fraction) {
    // A view not yet laid out may have no size; at least 1 point keeps the later divisions from
    // dividing by zero.
    const double viewWidth = std::max(view.width, 1.0);
    const double viewHeight = std::max(view.height, 1.0);
    const double width = fraction.x * viewWidth;
    const double height = fraction.y * viewHeight;
    // In a 1000x800 view with fractions 1 and 0.75, the picture is 600 high and starts at y = 100.
    return {(viewWidth - width) / 2, (viewHeight - height) / 2, width, height};
}

double shareOf(double position, double length) {
    return std::clamp(position / length, 0.0, 1.0);
}

double pointerY(double touchY, double height, double offset, double rampHeight) {
    const double rampTop = height - rampHeight;
    if (touchY <= offset) return 0;
    if (touchY < rampTop) return touchY - offset;
    // With height 600, offset 75 and ramp 90, the ramp starts at 510, where both branches give
    // 435. A touch at 555 gives 517.5 and one at 600 gives 600. Below the picture the result
    // exceeds the height, and `shareOf` clamps it.
    return std::lerp(rampTop - offset, height, (touchY - rampTop) / rampHeight);
}

}  // namespace

Point PavoPointerGeometry::normalizedPoint(Point viewPoint, ViewSize viewSize,
                                           ContentFraction fraction) {
    const Rect picture = pictureIn(viewSize, fraction);
    return {shareOf(viewPoint.x - picture.x, picture.width),
            shareOf(viewPoint.y - picture.y, picture.height)};
}

Point PavoPointerGeometry::viewPoint(Point normalized, ViewSize viewSize,
                                     ContentFraction fraction) {
    const Rect picture = pictureIn(viewSize, fraction);
    // Not clamped, so a position outside 0 to 1 lands outside the picture.
    return {picture.x + normalized.x * picture.width, picture.y + normalized.y * picture.height};
}

Point PavoPointerGeometry::normalizedOffsetPoint(Point viewPoint, ViewSize viewSize,
                                                 ContentFraction fraction, double offset,
                                                 double rampHeight) {
    const Rect picture = pictureIn(viewSize, fraction);
    const double y = pointerY(viewPoint.y - picture.y, picture.height, offset, rampHeight);
    return {shareOf(viewPoint.x - picture.x, picture.width), shareOf(y, picture.height)};
}

}  // namespace pavo
