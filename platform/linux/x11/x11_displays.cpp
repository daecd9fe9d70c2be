/*
 * Answers questions about the displays from the map that the RandR screen holds, and converts
 * between X pixels and points. A query fetches the map once and works from that one, so its answer
 * does not mix two states of the screen. Subscriptions and virtual displays go through the same
 * screen object.
 */
#include "platform/linux/x11/x11_displays.h"

#include "platform/linux/randr/output_loan.h"
#include "platform/linux/randr/randr_screen.h"
#include "platform/linux/randr/randr_virtual_display.h"

namespace pavo {

X11Displays::X11Displays() : screen_(std::make_unique<RandrScreen>()) {
    // Cleans up before the first query can be asked, and only where the screen can be changed.
    if (screen_->canChange()) screen_->change([&] { returnOutput(*screen_); });
}

// Defined here because `RandrScreen` is incomplete in the header, and `unique_ptr` needs the whole
// type to delete it.
X11Displays::~X11Displays() = default;

DisplayId X11Displays::mainDisplay() const {
    return screen_->map()->main().id;
}

Rect X11Displays::bounds(DisplayId display) const {
    // The local holds on to the map while `found` points into it.
    const auto map = screen_->map();
    const auto* found = map->find(display);
    // An unknown display gets an empty rectangle, where `area` gives nothing.
    return found ? map->toRect(found->area) : Rect{};
}

std::vector<DisplayInfo> X11Displays::all() const {
    const auto map = screen_->map();
    std::vector<DisplayInfo> all;
    for (const auto& display : map->displays) {
        all.push_back({display.id, display.kind, map->toRect(display.area), display.isPrimary});
    }
    return all;
}

Handle X11Displays::subscribe(std::function<void()> onChange) {
    return screen_->subscribe(std::move(onChange));
}

VirtualDisplaySupport X11Displays::virtualDisplaySupport() const {
    return screen_->map()->support;
}

std::unique_ptr<VirtualDisplay> X11Displays::createVirtualDisplay(
    const std::string& name, const std::vector<ModeRequest>& modes) {
    return std::make_unique<RandrVirtualDisplay>(*screen_, name, modes);
}

std::optional<XArea> X11Displays::area(DisplayId display) const {
    const auto map = screen_->map();
    const auto* found = map->find(display);
    return found ? std::optional(found->area) : std::nullopt;
}

int X11Displays::scale() const {
    return screen_->map()->scale;
}

XPixel X11Displays::toPixel(Point point) const {
    return screen_->map()->toPixel(point);
}

Point X11Displays::toPoint(XPixel pixel) const {
    return screen_->map()->toPoint(pixel);
}

}  // namespace pavo
