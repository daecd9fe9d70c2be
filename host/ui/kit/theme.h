#pragma once

class QColor;
class QFont;
class QRectF;
class QWidget;

namespace pavo::ui {

/// A colour by its meaning. It is looked up in the desktop's palette at every painting, so the
/// interface follows a change between light and dark.
struct Ink {
    enum Role { primary, secondary, card, control, accent, onAccent, white, green, red };

    constexpr Ink(Role role, double opacity = 1) : role(role), opacity(opacity) {}
    bool operator==(const Ink&) const = default;

    Role role;
    double opacity;
};

constexpr Ink clear{Ink::primary, 0};
constexpr Ink separator{Ink::primary, 0.11};

/// A rounded rectangle with a hairline along the inside of its edge.
struct Surface {
    double radius = 0;
    Ink fill = clear;
    Ink border = clear;
};

/// The desktop's font at a size in points, as in `font(11).semibold().secondary()`.
struct TextStyle {
    int size = 13;
    int weight = 400;
    Ink ink = Ink::primary;
    bool isMonospaced = false;

    constexpr TextStyle medium() const { return {size, 500, ink, isMonospaced}; }
    constexpr TextStyle semibold() const { return {size, 600, ink, isMonospaced}; }
    constexpr TextStyle monospaced() const { return {size, weight, ink, true}; }
    constexpr TextStyle in(Ink other) const { return {size, weight, other, isMonospaced}; }
    constexpr TextStyle secondary() const { return in(Ink::secondary); }
};

constexpr TextStyle font(int size) {
    return {size};
}

/// For what explains the thing above or beside it.
constexpr TextStyle caption = font(11).secondary();

QFont fontOf(const TextStyle& style);

/// Faded while `widget` is disabled.
QColor colorOf(Ink ink, const QWidget& widget);

/// Paints `surface` over the whole of `widget`, or over `area` of it.
void paint(QWidget& widget, const Surface& surface);
void paint(QWidget& widget, const Surface& surface, const QRectF& area);

}  // namespace pavo::ui
