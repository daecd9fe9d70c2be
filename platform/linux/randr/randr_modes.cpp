#include "platform/linux/randr/randr_modes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/core.h>

namespace pavo {
namespace {

std::string nameOf(const DisplayMode& mode) {
    return fmt::format("{}{}x{}@{}", RandrMode::ourPrefix, mode.pixelSize.width,
                       mode.pixelSize.height, mode.refreshRate);
}

/// No monitor will see this signal, but a real driver checks it all the same: it has the reduced
/// blanking of the VESA timings.
xcb_randr_mode_info_t timingsOf(const DisplayMode& mode) {
    constexpr int horizontalPorch = 48, horizontalSync = 32, horizontalBlank = 160;
    constexpr int verticalPorch = 3, verticalSync = 10, minVerticalBlank = 19;
    constexpr double verticalBlankSeconds = 460e-6;
    constexpr double maxClock = std::numeric_limits<std::uint32_t>::max();

    const auto [width, height] = mode.pixelSize;
    const int activeAndBlank = std::ceil(height / (1 - verticalBlankSeconds * mode.refreshRate));

    xcb_randr_mode_info_t info{};
    info.width = width;
    info.hsync_start = width + horizontalPorch;
    info.hsync_end = info.hsync_start + horizontalSync;
    info.htotal = width + horizontalBlank;
    info.height = height;
    info.vsync_start = height + verticalPorch;
    info.vsync_end = info.vsync_start + verticalSync;
    info.vtotal = std::max(activeAndBlank, height + minVerticalBlank);
    info.dot_clock = std::min(mode.refreshRate * info.htotal * info.vtotal, maxClock);
    info.mode_flags = XCB_RANDR_MODE_FLAG_HSYNC_POSITIVE | XCB_RANDR_MODE_FLAG_VSYNC_NEGATIVE;
    return info;
}

xcb_randr_mode_t findOrCreate(const XConnection& x, const RandrState& state,
                              const DisplayMode& mode) {
    const auto name = nameOf(mode);
    const auto known = std::ranges::find(state.modes, name, &RandrMode::name);
    if (known != state.modes.end()) return known->id;

    auto timings = timingsOf(mode);
    timings.name_len = name.size();
    const auto created = x.ask(xcb_randr_create_mode, xcb_randr_create_mode_reply, x.root(),
                               timings, name.size(), name.data());
    if (!created) throw std::runtime_error("the X server refused the mode " + name);
    return created->mode;
}

bool lists(const RandrOutput* output, xcb_randr_mode_t mode) {
    return output != nullptr && std::ranges::count(output->modes, mode) > 0;
}

}  // namespace

xcb_randr_mode_t addMode(const XConnection& x, const RandrState& state, xcb_randr_output_t output,
                         const DisplayMode& mode) {
    state.requireRoomFor(mode.pixelSize);
    const auto id = findOrCreate(x, state, mode);
    if (!lists(state.output(output), id) &&
        !x.succeeded(xcb_randr_add_output_mode_checked(x.get(), output, id))) {
        xcb_randr_destroy_mode(x.get(), id);
        throw std::runtime_error("the graphics driver refused the mode " + nameOf(mode));
    }
    return id;
}

void removeModes(const XConnection& x, const RandrState& state, xcb_randr_output_t output,
                 const std::vector<DisplayMode>& kept) {
    for (const auto& mode : state.modes) {
        const bool isNeeded = std::ranges::count(kept, mode.name, nameOf) > 0 ||
                              std::ranges::count(state.layout.crtcs, mode.id, &RandrCrtc::mode) > 0;
        if (!mode.isOurs() || isNeeded) continue;
        xcb_randr_delete_output_mode(x.get(), output, mode.id);
        xcb_randr_destroy_mode(x.get(), mode.id);
    }
}

}  // namespace pavo
