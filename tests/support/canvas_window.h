#pragma once

#include <span>

#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"
#include "tests/support/rgb.h"

namespace pavo::test {

/// A window to draw on, above the others and exactly where it was asked for. Each call is one
/// change of the screen, and returns when the X server has made it. For one thread at a time.
class CanvasWindow {
public:
    explicit CanvasWindow(XArea area);

    void fill(Rgb colour) { fill(colour, {0, 0, size_.width, size_.height}); }

    /// `part` counts from the window's corner.
    void fill(Rgb colour, XArea part);

    /// Shows what `TextPage(size).picture(offset)` holds. The first call takes a moment.
    void showText(int offset = 0);

    /// Stripes of equal width across the window, one for each colour, and the text over
    /// `textPart`.
    void showStripes(std::span<const Rgb> colours, XArea textPart, int textOffset = 0);

private:
    void loadText();
    void setColour(Rgb colour);
    void setTextOffset(int offset);
    void fillWith(std::uint32_t style, XArea part);
    void fillWithoutWaiting(std::uint32_t style, XArea part);

    const XConnection x_;
    const Size size_;
    const xcb_window_t window_ = xcb_generate_id(x_.get());
    const xcb_gcontext_t pen_ = xcb_generate_id(x_.get());
    int textHeight_ = 0;
};

}  // namespace pavo::test
