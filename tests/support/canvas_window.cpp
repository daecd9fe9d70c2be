/*
 * Draws solid colours and a page of text in an X window for tests. One graphics context, `pen_`,
 * holds the colour, tile, tile origin and fill style, so each drawing method sets what it needs
 * just before its fill. The text page is uploaded on first use and then serves as a repeating
 * tile. The closing fill of each public drawing method is a checked request and throws on failure.
 */
#include "tests/support/canvas_window.h"

#include <stdexcept>
#include <vector>

#include "tests/support/text_page.h"

namespace pavo::test {
namespace {

// Packs the colour as 0xRRGGBB, so {1, 2, 3} gives 0x010203. Channels must lie within 0 to 255, or
// they would spill into their neighbours.
std::uint32_t pixelOf(Rgb colour) {
    return colour.red << 16 | colour.green << 8 | colour.blue;
}

xcb_rectangle_t boxOf(XArea part) {
    return {static_cast<std::int16_t>(part.x), static_cast<std::int16_t>(part.y),
            static_cast<std::uint16_t>(part.width), static_cast<std::uint16_t>(part.height)};
}

}  // namespace

CanvasWindow::CanvasWindow(XArea area) : size_(area.size()) {
    // X reads these values in the order of their mask bits, the background before the override
    // flag. The 1 keeps a window manager from moving or framing the window.
    const std::uint32_t blackAndUnmanaged[] = {0, 1};
    xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, window_, x_.root(), area.x, area.y,
                      area.width, area.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      blackAndUnmanaged);
    xcb_create_gc(x_.get(), pen_, window_, 0, nullptr);
    if (!x_.succeeded(xcb_map_window_checked(x_.get(), window_))) {
        throw std::runtime_error("cannot open a window");
    }
}

void CanvasWindow::fill(Rgb colour, XArea part) {
    setColour(colour);
    fillWith(XCB_FILL_STYLE_SOLID, part);
}

void CanvasWindow::showText(int offset) {
    setTextOffset(offset);
    fillWith(XCB_FILL_STYLE_TILED, {0, 0, size_.width, size_.height});
}

/// Only the last request waits for the X server, which answers in order.
void CanvasWindow::showStripes(std::span<const Rgb> colours, XArea textPart, int textOffset) {
    const int count = static_cast<int>(colours.size());
    for (int stripe = 0; stripe < count; ++stripe) {
        // Taking each edge from the full width leaves no gaps: 100 pixels in three stripes start
        // at 0, 33 and 66, and the last is 34 wide.
        const int left = size_.width * stripe / count;
        setColour(colours[stripe]);
        fillWithoutWaiting(XCB_FILL_STYLE_SOLID,
                           {left, 0, size_.width * (stripe + 1) / count - left, size_.height});
    }
    // The text comes last because it is drawn over the stripes.
    setTextOffset(textOffset);
    fillWith(XCB_FILL_STYLE_TILED, textPart);
}

void CanvasWindow::setColour(Rgb colour) {
    const std::uint32_t pixel = pixelOf(colour);
    xcb_change_gc(x_.get(), pen_, XCB_GC_FOREGROUND, &pixel);
}

void CanvasWindow::setTextOffset(int offset) {
    // Loading sets the height, which the remainder below needs to be nonzero.
    if (textHeight_ == 0) loadText();
    // A negative origin moves the tile up: offset 250 on a page 100 high gives -50, so row 50
    // appears at the top.
    const std::int32_t origin = -(offset % textHeight_);
    xcb_change_gc(x_.get(), pen_, XCB_GC_TILE_STIPPLE_ORIGIN_Y, &origin);
}

/// Makes the page the pen's tile, which wraps around by itself.
void CanvasWindow::loadText() {
    const TextPage page(size_);
    textHeight_ = page.size().height;
    const xcb_pixmap_t tile = xcb_generate_id(x_.get());
    // A tile must have the depth of the window it fills, which was copied from the root.
    const std::uint8_t depth = x_.screen().root_depth;
    xcb_create_pixmap(x_.get(), depth, tile, window_, size_.width, textHeight_);

    std::vector<std::uint32_t> pixels(size_.width);
    // Sending one row per request keeps requests small however high the page is.
    for (int y = 0; y < textHeight_; ++y) {
        std::ranges::transform(page.row(y), pixels.begin(), [](int grey) {
            return pixelOf({grey, grey, grey});
        });
        xcb_put_image(x_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, tile, pen_, size_.width, 1, 0, y, 0,
                      depth, std::span(pixels).size_bytes(),
                      reinterpret_cast<const std::uint8_t*>(pixels.data()));
    }
    xcb_change_gc(x_.get(), pen_, XCB_GC_TILE, &tile);
}

void CanvasWindow::fillWith(std::uint32_t style, XArea part) {
    const xcb_rectangle_t box = boxOf(part);
    xcb_change_gc(x_.get(), pen_, XCB_GC_FILL_STYLE, &style);
    if (!x_.succeeded(xcb_poly_fill_rectangle_checked(x_.get(), window_, pen_, 1, &box))) {
        throw std::runtime_error("cannot draw on the window");
    }
}

void CanvasWindow::fillWithoutWaiting(std::uint32_t style, XArea part) {
    const xcb_rectangle_t box = boxOf(part);
    // Solid and tiled fills share the pen, so the style is set anew before each.
    xcb_change_gc(x_.get(), pen_, XCB_GC_FILL_STYLE, &style);
    xcb_poly_fill_rectangle(x_.get(), window_, pen_, 1, &box);
}

}  // namespace pavo::test
