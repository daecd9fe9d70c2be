#pragma once

#include <string_view>
#include <vector>

#include "platform/displays.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

struct RandrState;

/// Where the displays are, and the translation between the root window's pixels and the desktop's
/// points, which count from the main display.
struct DesktopMap {
    struct Display {
        DisplayId id = noDisplay;
        DisplayKind kind = DisplayKind::external;
        XArea area;
        bool isPrimary = false;

        bool operator==(const Display&) const = default;
    };

    static DesktopMap of(const RandrState& state, int scale);

    /// Null for one that is off.
    const Display* find(DisplayId id) const;

    /// The primary display, or the best stand-in while that one is off or unplugged.
    Display main() const;

    XPixel toPixel(Point point) const;
    Point toPoint(XPixel pixel) const;
    Rect toRect(const XArea& area) const;

    bool operator==(const DesktopMap&) const = default;

    std::vector<Display> displays;
    int scale = 1;
    VirtualDisplaySupport support = VirtualDisplaySupport::absent;
};

/// X pixels to a point, by the `Xft.dpi` among the desktop's X resources.
int scaleFromResources(std::string_view resources);

}  // namespace pavo
