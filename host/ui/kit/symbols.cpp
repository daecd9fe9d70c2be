/*
 * Draws symbols, dots and the app icon on canvases, and loads images as icons. Symbols and the app
 * icon share `paintImage`, which renders an SVG resource into a transparent picture and then draws
 * that on the widget; a symbol passes its ink as the tint, while the app icon passes none and
 * keeps its own colours.
 */
#include "host/ui/kit/symbols.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include "host/ui/kit/canvas.h"

namespace pavo::ui {
namespace {

/// A symbol stands a little taller than the letters beside it.
constexpr int symbolOvershoot = 2;

QString pathOf(std::string_view name) {
    return QString(":/images/%1.svg").arg(QLatin1StringView(name.data(), std::ssize(name)));
}

/// A square of `side` points in the middle of `widget`; with a tint, only the outline is kept.
void paintImage(QWidget& widget, std::string_view name, int side, std::optional<Ink> tint) {
    // Sized in device pixels to stay sharp: a side of 16 at a ratio of 2 makes 32 by 32.
    QImage picture(QSize(side, side) * widget.devicePixelRatio(),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QSvgRenderer(pathOf(name)).render(&painter);
        // SourceIn takes the fill's colour but scales it by the alpha already there, so the shape
        // and its soft edges survive.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        if (tint) painter.fillRect(picture.rect(), colorOf(*tint, widget));
    }
    // Set after painting, which worked in device pixels; from here 32 pixels count as 16 points.
    picture.setDevicePixelRatio(widget.devicePixelRatio());
    QPainter(&widget).drawImage((widget.width() - side) / 2, (widget.height() - side) / 2, picture);
}

}  // namespace

View symbol(const Live<Symbol>& shape, int fontSize, const Live<Ink>& ink) {
    const int side = fontSize + symbolOvershoot;
    return canvas(
        side,
        side,
        [=] { return std::pair(shape(), ink()); },
        [=](QWidget& widget, std::pair<Symbol, Ink> look) {
            paintImage(widget, rawValue(look.first), side, look.second);
        });
}

View dot(int diameter, const Live<Ink>& ink) {
    return canvas(diameter, diameter, ink, [=](QWidget& widget, Ink fill) {
        paint(widget, {.radius = diameter / 2.0, .fill = fill});
    });
}

View appIcon(int side) {
    return canvas(
        side,
        side,
        [] { return std::string_view("pavoline"); },
        [=](QWidget& widget, std::string_view name) { paintImage(widget, name, side, {}); });
}

QIcon image(std::string_view name) {
    return QIcon(pathOf(name));
}

}  // namespace pavo::ui
