#include "platform/linux/randr/randr_modeset.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/core.h>

namespace pavo {
namespace {

Size largerEachWay(Size a, Size b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

/// The size in millimetres grows along, so that the dots per inch stay as they are.
bool setScreenSize(const XConnection& x, Size size) {
    const auto millimetres = [](int pixels, double knownMillimetres, int knownPixels) {
        return std::max(1L, std::lround(pixels * knownMillimetres / knownPixels));
    };
    const auto& known = x.screen();
    return x.succeeded(xcb_randr_set_screen_size_checked(
        x.get(), x.root(), size.width, size.height,
        millimetres(size.width, known.width_in_millimeters, known.width_in_pixels),
        millimetres(size.height, known.height_in_millimeters, known.height_in_pixels)));
}

bool setCrtc(const XConnection& x, const RandrState& state, const RandrCrtc& crtc) {
    const auto reply = x.ask(xcb_randr_set_crtc_config, xcb_randr_set_crtc_config_reply, crtc.id,
                             XCB_CURRENT_TIME, state.configTime, crtc.area.x, crtc.area.y,
                             crtc.mode, crtc.rotation, crtc.outputs.size(), crtc.outputs.data());
    return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

/// All or nothing. A new mode goes before the moves: it is what a driver may refuse, and then no
/// monitor has flickered.
bool setCrtcs(const XConnection& x, const RandrState& state, std::vector<RandrCrtc> crtcs) {
    const auto before = [&](const RandrCrtc& crtc) { return *state.crtc(crtc.id); };
    std::erase_if(crtcs, [&](const auto& crtc) { return crtc == before(crtc); });
    std::ranges::stable_partition(crtcs,
                                  [&](const auto& crtc) { return crtc.mode != before(crtc).mode; });

    const auto refused =
        std::ranges::find_if(crtcs, [&](const auto& crtc) { return !setCrtc(x, state, crtc); });
    if (refused == crtcs.end()) return true;
    std::for_each(crtcs.begin(), refused,
                  [&](const auto& crtc) { setCrtc(x, state, before(crtc)); });
    return false;
}

}  // namespace

void setLayout(const XConnection& x, const RandrState& state, const RandrLayout& wanted) {
    // A CRTC must lie inside the screen at every step, so the screen first grows to hold both
    // layouts. That spares us switching the monitors off in between.
    const Size oldSize = state.layout.screenSize;
    const Size newSize = largerEachWay(wanted.screenSize, state.minScreenSize);
    const Size roomy = largerEachWay(oldSize, newSize);
    state.requireRoomFor(newSize);
    if (roomy != oldSize && !setScreenSize(x, roomy)) {
        throw std::runtime_error(
            fmt::format("the X screen cannot grow to {}x{} pixels", roomy.width, roomy.height));
    }

    if (!setCrtcs(x, state, wanted.crtcs)) {
        if (roomy != oldSize) setScreenSize(x, oldSize);
        throw std::runtime_error("the graphics driver refused the layout");
    }
    if (newSize != roomy) setScreenSize(x, newSize);
    if (wanted.primary != state.layout.primary) {
        xcb_randr_set_output_primary(x.get(), x.root(), wanted.primary);
    }
}

}  // namespace pavo
