#pragma once

namespace pavo {

/// A place on the desktop, in points. The main display's top left corner is (0, 0); x grows to the
/// right and y downwards.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Point origin() const { return {x, y}; }
    Point center() const { return {x + width / 2, y + height / 2}; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    bool isEmpty() const { return !(width > 0 && height > 0); }

    /// The right and bottom edges are outside.
    bool contains(Point point) const {
        return point.x >= x && point.x < maxX() && point.y >= y && point.y < maxY();
    }

    bool operator==(const Rect&) const = default;
};

/// A whole number of pixels or points each way.
struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

}  // namespace pavo
