#include "platform/linux/randr/desktop_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/linux/randr/randr_state.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr double pointsPerInch = 96;

/// X's coordinates have 16 bits.
int toCoordinate(double value) {
    using Limits = std::numeric_limits<std::int16_t>;
    return static_cast<int>(std::fmin(std::fmax(std::floor(value), Limits::min()), Limits::max()));
}

}  // namespace

DesktopMap DesktopMap::of(const RandrState& state, int scale) {
    DesktopMap map{.scale = scale};
    if (state.spareOutput()) map.support = VirtualDisplaySupport::available;
    for (const auto& output : state.outputs) {
        if (const auto* crtc = state.crtc(output.crtc); crtc && crtc->isOn()) {
            map.displays.push_back(
                {output.id, state.kindOf(output), crtc->area, output.id == state.layout.primary});
        }
    }
    return map;
}

const DesktopMap::Display* DesktopMap::find(DisplayId id) const {
    const auto found = std::ranges::find(displays, id, &Display::id);
    return found == displays.end() ? nullptr : &*found;
}

DesktopMap::Display DesktopMap::main() const {
    const auto shortcomings = [](const Display& display) {
        return std::tuple(display.kind == DisplayKind::unattached, !display.isPrimary,
                          display.kind == DisplayKind::virtualDisplay);
    };
    return displays.empty() ? Display{} : *std::ranges::min_element(displays, {}, shortcomings);
}

XPixel DesktopMap::toPixel(Point point) const {
    const XArea origin = main().area;
    return {toCoordinate(origin.x + point.x * scale), toCoordinate(origin.y + point.y * scale)};
}

Point DesktopMap::toPoint(XPixel pixel) const {
    const XArea origin = main().area;
    const double pixelsPerPoint = scale;
    return {(pixel.x - origin.x) / pixelsPerPoint, (pixel.y - origin.y) / pixelsPerPoint};
}

Rect DesktopMap::toRect(const XArea& area) const {
    const auto [x, y] = toPoint(area.origin());
    const double pixelsPerPoint = scale;
    return {x, y, area.width / pixelsPerPoint, area.height / pixelsPerPoint};
}

int scaleFromResources(std::string_view resources) {
    constexpr std::string_view key = "Xft.dpi:";
    std::uint16_t dpi = 0;
    std::istringstream lines{std::string(resources)};
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(key)) continue;
        const auto value = trimmed(std::string_view(line).substr(key.size()));
        std::from_chars(value.data(), value.data() + value.size(), dpi);
    }
    return std::max(1, static_cast<int>(std::lround(dpi / pointsPerInch)));
}

}  // namespace pavo
