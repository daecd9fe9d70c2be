#pragma once

#include <xcb/shm.h>

#include "platform/handle.h"
#include "platform/linux/capture/colour_conversion.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

/// A copy of one area of the screen, which the X server writes straight into shared memory.
class ScreenGrabber {
public:
    /// Throws `std::runtime_error` when the server cannot share its pixels.
    ScreenGrabber(const XConnection& x, XArea area);

    const XArea& area() const { return area_; }
    Rows allRows() const { return {0, area_.height}; }

    /// Renews these rows of the copy. False when the area is no longer on the screen.
    [[nodiscard]] bool grab(Rows rows);

    const std::uint8_t* pixels() const { return pixels_; }

private:
    std::uint32_t offsetOfRow(int y) const;

    const XConnection& x_;
    const XArea area_;
    const xcb_shm_seg_t segment_;
    const std::uint8_t* pixels_ = nullptr;
    Handle mapping_;
    Handle attachment_;
};

}  // namespace pavo
