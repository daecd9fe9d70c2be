#include "host/ui/figures.h"

#include <fmt/format.h>

namespace pavo::ui {
namespace {

constexpr std::int64_t mostFramesPerSecond = 999;
constexpr std::int64_t mostMilliseconds = 99'999;
/// What would be rounded to five whole figures, more than fit beside the unit.
constexpr double firstLongMbps = 9'999.95;

std::string wholeFigure(std::int64_t value, std::int64_t most) {
    return value > most ? fmt::format("{}+", most) : fmt::format("{}", value);
}

}  // namespace

std::string framesPerSecondFigure(std::int64_t fps) {
    return wholeFigure(fps, mostFramesPerSecond);
}

std::string latencyFigure(std::int64_t milliseconds) {
    return wholeFigure(milliseconds, mostMilliseconds);
}

std::string bitrateFigure(double mbps) {
    if (!(mbps > 0)) return "–";
    if (mbps >= firstLongMbps) return "9999+";
    return fmt::format("{:.1f}", mbps);
}

}  // namespace pavo::ui
