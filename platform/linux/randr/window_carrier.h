#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

struct DisplayMove {
    XArea from;
    XPixel to;
};

/// Keeps the windows and the pointer on their displays while those move. X has no negative
/// coordinates, so a display that comes in on the left pushes the monitors along the root window,
/// from under all that they show.
class WindowCarrier {
public:
    explicit WindowCarrier(const XConnection& x) : x_(x) {}

    /// Calls `moveDisplays`, and unless it throws, has the window manager follow. Where displays
    /// overlap, what lies there goes with the first.
    void carry(const std::vector<DisplayMove>& moves, const std::function<void()>& moveDisplays);

private:
    using Places = std::map<xcb_window_t, XArea>;

    Places applicationWindows() const;
    bool placesItself(xcb_window_t window) const;
    std::optional<XArea> placeOf(xcb_window_t window) const;
    void moveWindow(xcb_window_t window, XPixel origin) const;

    const XConnection& x_;

    /// Where we last sent windows. The window manager may not have got round to it yet.
    Places requested_;
    Instant requestedAt_;
};

}  // namespace pavo
