/*
 * Turns inks, text styles and surfaces into Qt colours, fonts and strokes. An ink's role picks a
 * colour from the widget's palette or a fixed one, which is then faded by the ink's opacity and
 * again if the widget is disabled. `paint` resolves its colours this way at each call, so it keeps
 * no state.
 */
#include "host/ui/kit/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

namespace pavo::ui {
namespace {

constexpr double secondaryOpacity = 0.62;
constexpr double disabledOpacity = 0.4;

QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor colorOf(Ink::Role role, const QPalette& palette) {
    // Reads the active group whatever the widget's state, so colours hold when the window loses
    // focus.
    const auto active = [&](auto colorRole) { return palette.color(QPalette::Active, colorRole); };
    const QColor text = active(QPalette::WindowText);
    // Text lighter than its ground is what marks a dark palette.
    const bool isDark = text.lightness() > active(QPalette::Window).lightness();
    switch (role) {
        case Ink::primary: return text;
        case Ink::secondary: return faded(text, secondaryOpacity);
        case Ink::card: return active(QPalette::Base);
        case Ink::control: return faded(Qt::white, isDark ? 0.17 : 1);
        case Ink::accent: return active(QPalette::Highlight);
        case Ink::onAccent: return active(QPalette::HighlightedText);
        case Ink::white: return Qt::white;
        case Ink::green: return isDark ? 0x32D15B : 0x24B24C;
        case Ink::red: return isDark ? 0xFF7A70 : 0xD92D20;
    }
    return text;
}

}  // namespace

QFont fontOf(const TextStyle& style) {
    QFont font = style.isMonospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                    : QApplication::font();
    font.setPixelSize(style.size);
    font.setWeight(static_cast<QFont::Weight>(style.weight));
    return font;
}

QColor colorOf(Ink ink, const QWidget& widget) {
    // The factors multiply: secondary ink at opacity 0.5 on a disabled widget ends at 0.62 * 0.5 *
    // 0.4 = 0.124.
    return faded(colorOf(ink.role, widget.palette()),
                 ink.opacity * (widget.isEnabled() ? 1 : disabledOpacity));
}

void paint(QWidget& widget, const Surface& surface) {
    paint(widget, surface, widget.rect());
}

void paint(QWidget& widget, const Surface& surface, const QRectF& area) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(surface.fill, widget));
    painter.drawRoundedRect(area, surface.radius, surface.radius);

    // The border is one device pixel wide, and moving it in by half of that keeps it inside the
    // edge. At a ratio of 2 the pen is 0.5 wide and the inset 0.25, which also comes off the
    // radius to keep the curves parallel.
    const double halfPixel = 0.5 / widget.devicePixelRatio();
    const double radius = surface.radius - halfPixel;
    painter.setPen({colorOf(surface.border, widget), 2 * halfPixel});
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area - QMarginsF(1, 1, 1, 1) * halfPixel, radius, radius);
}

}  // namespace pavo::ui
