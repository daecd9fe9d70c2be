#include "host/services/display/arrangement.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

/// In points. Anything smaller is a status panel or a placeholder.
constexpr double minPhysicalSide = 100;

bool isPhysicalDisplay(const DisplayInfo& display, DisplayId excluded) {
    const bool isMonitor =
        display.kind == DisplayKind::external || display.kind == DisplayKind::builtIn;
    return isMonitor && display.id != excluded && display.bounds.width >= minPhysicalSide &&
           display.bounds.height >= minPhysicalSide;
}

/// Edges are compared in whole points, as they are placed.
bool overlap(const Rect& a, const Rect& b) {
    return std::round(std::max(a.x, b.x)) < std::round(std::min(a.maxX(), b.maxX())) &&
           std::round(std::max(a.y, b.y)) < std::round(std::min(a.maxY(), b.maxY()));
}

Rect pushedPast(Rect rect, const Rect& obstacle, PavoScreenPosition direction) {
    switch (direction) {
        case PavoScreenPosition::right: rect.x = std::round(obstacle.maxX()); break;
        case PavoScreenPosition::left: rect.x = std::round(obstacle.x) - rect.width; break;
        case PavoScreenPosition::bottom: rect.y = std::round(obstacle.maxY()); break;
    }
    return rect;
}

}  // namespace

std::vector<DisplayInfo> physicalDisplays(std::vector<DisplayInfo> displays, DisplayId excluded) {
    std::erase_if(displays, [&](const auto& each) { return !isPhysicalDisplay(each, excluded); });
    return displays;
}

DisplayInfo anchorDisplay(const std::vector<DisplayInfo>& physical) {
    const auto rank = [](const DisplayInfo& display) {
        if (display.isMain) return 0;
        if (display.bounds.origin() == Point{}) return 1;
        return display.kind == DisplayKind::builtIn ? 2 : 3;
    };
    return *std::ranges::min_element(physical, {}, rank);
}

Point targetOrigin(const Rect& anchor, PavoScreenPosition position, Size size,
                   const std::vector<DisplayInfo>& displays) {
    const auto [x, y] = rounded(anchor.origin());
    Rect target{x, y, std::max<double>(size.width, 1), std::max<double>(size.height, 1)};
    const auto isInTheWay = [&](const DisplayInfo& display) {
        return display.kind != DisplayKind::virtualDisplay && overlap(display.bounds, target);
    };

    // Displays that overlap would show the same windows.
    target = pushedPast(target, anchor, position);
    for (auto obstacle = std::ranges::find_if(displays, isInTheWay); obstacle != displays.end();
         obstacle = std::ranges::find_if(displays, isInTheWay)) {
        target = pushedPast(target, obstacle->bounds, position);
    }
    return target.origin();
}

Point rounded(Point point) {
    return {std::round(point.x), std::round(point.y)};
}

}  // namespace pavo
