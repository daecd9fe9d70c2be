#include "platform/linux/randr/randr_state.h"

#include <algorithm>
#include <ranges>
#include <stdexcept>

#include <fmt/core.h>

#include "platform/text.h"

namespace pavo {
namespace {

template <class Item>
const Item* withId(const std::vector<Item>& items, std::uint32_t id) {
    const auto found = std::ranges::find(items, id, &Item::id);
    return found == items.end() ? nullptr : &*found;
}

bool beginsWithAny(const std::string& name, std::initializer_list<std::string_view> prefixes) {
    const auto lowercase = lowercased(name);
    return std::ranges::any_of(prefixes, [&](auto each) { return lowercase.starts_with(each); });
}

}  // namespace

bool RandrOutput::isVirtual() const {
    return beginsWithAny(name, {"virtual", "dummy"});
}

bool RandrOutput::isBuiltIn() const {
    return beginsWithAny(name, {"edp", "lvds", "dsi"});
}

XArea RandrLayout::extent(xcb_randr_crtc_t ignored) const {
    std::optional<XArea> extent;
    for (const auto& crtc : crtcs) {
        if (!crtc.isOn() || crtc.id == ignored) continue;
        const XArea soFar = extent.value_or(crtc.area);
        const int x = std::min(soFar.x, crtc.area.x);
        const int y = std::min(soFar.y, crtc.area.y);
        extent = {x, y, std::max(soFar.maxX(), crtc.area.maxX()) - x,
                  std::max(soFar.maxY(), crtc.area.maxY()) - y};
    }
    return extent.value_or(XArea{});
}

void RandrLayout::moveTo(XPixel origin) {
    const XArea before = extent();
    for (auto& crtc : crtcs | std::views::filter(&RandrCrtc::isOn)) {
        crtc.area.x += origin.x - before.x;
        crtc.area.y += origin.y - before.y;
    }
}

const RandrOutput* RandrState::output(xcb_randr_output_t id) const {
    return withId(outputs, id);
}

const RandrCrtc* RandrState::crtc(xcb_randr_crtc_t id) const {
    return withId(layout.crtcs, id);
}

const RandrMode* RandrState::mode(xcb_randr_mode_t id) const {
    return withId(modes, id);
}

const RandrCrtc* RandrState::freeCrtc(const RandrOutput& output) const {
    for (const auto id : output.possibleCrtcs | std::views::reverse) {
        if (const auto* candidate = crtc(id); candidate && !candidate->isOn()) return candidate;
    }
    return nullptr;
}

const RandrOutput* RandrState::spareOutput() const {
    const auto* borrowed = loan ? output(loan->output) : nullptr;
    if (borrowed && borrowed->canBeBorrowed()) return borrowed;

    // From the back, because the first outputs are where monitors come and go.
    const RandrOutput* disconnected = nullptr;
    for (const auto& candidate : outputs | std::views::reverse) {
        if (candidate.crtc != XCB_NONE || !freeCrtc(candidate)) continue;
        if (candidate.isVirtual()) return &candidate;
        if (!candidate.isConnected && !disconnected) disconnected = &candidate;
    }
    return disconnected;
}

DisplayKind RandrState::kindOf(const RandrOutput& output) const {
    // A monitor that is plugged in there takes the output back, even while it shows our mode.
    if (loan && loan->output == output.id && output.canBeBorrowed()) {
        return DisplayKind::virtualDisplay;
    }
    if (!output.isConnected && !output.isVirtual()) return DisplayKind::unattached;
    return output.isBuiltIn() ? DisplayKind::builtIn : DisplayKind::external;
}

void RandrState::requireRoomFor(Size size) const {
    if (size.width <= maxScreenSize.width && size.height <= maxScreenSize.height) return;
    throw std::runtime_error(fmt::format("{}x{} pixels do not fit the X screen's limit of {}x{}",
                                         size.width, size.height, maxScreenSize.width,
                                         maxScreenSize.height));
}

}  // namespace pavo
