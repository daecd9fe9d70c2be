/*
 * Works out picture sizes by pure arithmetic, without any state. A tablet's panel size is first
 * checked, then turned into a budget by quality, and the display's shape is fitted into that
 * budget. A separate, looser comparison tells whether a resized display has taken the panel's
 * shape yet.
 */
#include "host/controller/stream_size.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

constexpr int shortestSide = 320;
constexpr int longestSide = 7680;
constexpr int shortestSmoothSide = 640;

double aspect(const auto& shape) {
    return static_cast<double>(shape.width) / shape.height;
}

int derivedSide(double length) {
    const int rounded = static_cast<int>(std::lround(length));
    // An odd length goes up to the next even one, so 887 becomes 888.
    return std::max(rounded + rounded % 2, shortestSide);
}

}  // namespace

std::optional<Size> supportedPanelSize(std::int64_t width, std::int64_t height) {
    const auto isSupported = [](std::int64_t side) {
        return side >= shortestSide && side <= longestSide && side % 2 == 0;
    };
    if (!isSupported(width) || !isSupported(height)) return std::nullopt;
    return Size{static_cast<int>(width), static_cast<int>(height)};
}

Size streamBudget(Size panel, StreamQuality quality) {
    if (quality != StreamQuality::smooth) return panel;
    // Clearing the lowest bit keeps the half even: 1670 gives 835, then 834.
    const auto halved = [](int side) { return std::max((side / 2) & ~1, shortestSmoothSide); };
    return {halved(panel.width), halved(panel.height)};
}

Size aspectTrueStreamSize(Rect displayBounds, Size budget) {
    constexpr double tolerance = 0.001;
    if (displayBounds.isEmpty()) return budget;
    const double wanted = aspect(displayBounds);
    if (std::abs(wanted - aspect(budget)) <= tolerance) return budget;
    // A display wider than the budget keeps the full width and loses height; a narrower one does
    // the opposite.
    if (wanted > aspect(budget)) return {budget.width, derivedSide(budget.width / wanted)};
    return {derivedSide(budget.height * wanted), budget.height};
}

bool hasAspectOf(Rect displayBounds, Size panel) {
    constexpr double tolerance = 0.02;
    return displayBounds.isEmpty() || std::abs(aspect(displayBounds) - aspect(panel)) < tolerance;
}

}  // namespace pavo
