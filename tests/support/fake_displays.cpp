/*
 * Simulates a desktop as a list of displays that can be plugged, moved and resized at will. Edits
 * go through change(), which works on a copy, shifts it so that the main display is at the origin,
 * stores it and notifies the subscribers if anything differs. A virtual display is an entry in
 * that list plus the state in `virtualDisplay`, to which the Display object handed out refers.
 * That object must therefore be destroyed before the FakeDisplays, and only one can exist at a
 * time.
 */
#include "tests/support/fake_displays.h"

#include <algorithm>
#include <stdexcept>

namespace pavo::test {
namespace {

using Desktop = std::vector<DisplayInfo>;

// Null if the id is unknown. The pointer leads into the vector, so adding or removing displays can
// invalidate it.
DisplayInfo* find(Desktop& desktop, DisplayId id) {
    const auto found = std::ranges::find(desktop, id, &DisplayInfo::id);
    return found == desktop.end() ? nullptr : &*found;
}

// With no display marked as main, the first one counts as main; null only for an empty desktop.
const DisplayInfo* mainOf(const Desktop& desktop) {
    const auto main = std::ranges::find_if(desktop, &DisplayInfo::isMain);
    if (main != desktop.end()) return &*main;
    return desktop.empty() ? nullptr : &desktop.front();
}

void makeMain(Desktop& desktop, DisplayId id) {
    for (auto& display : desktop) display.isMain = display.id == id;
}

void countFromMainDisplay(Desktop& desktop) {
    if (desktop.empty()) return;
    // Copied before the loop, which moves the main display too. With that one at x 1920 and
    // another at 0, they end at 0 and -1920.
    const Point origin = mainOf(desktop)->bounds.origin();
    for (auto& display : desktop) {
        display.bounds.x -= origin.x;
        display.bounds.y -= origin.y;
    }
}

}  // namespace

class FakeDisplays::Display final : public VirtualDisplay {
public:
    explicit Display(FakeDisplays& desktop) : desktop_(desktop), state_(*desktop.virtualDisplay) {}

    ~Display() override {
        auto all = desktop_.all();
        const auto* display = find(all, id());
        // An entry that plugIntoVirtualDisplay() has turned external stays plugged in. The id is
        // read from `virtualDisplay`, so the reset has to come last.
        if (display && display->kind == DisplayKind::virtualDisplay) desktop_.unplug(id());
        desktop_.virtualDisplay.reset();
    }

    DisplayId id() const override { return state_.id; }

    bool offerModes(const std::vector<ModeRequest>& modes) override {
        state_.offered = modes;
        return true;
    }

    std::vector<DisplayMode> modes() const override {
        std::vector<DisplayMode> modes;
        for (const auto& [size, rate] : state_.offered) {
            modes.push_back({size, {2 * size.width, 2 * size.height}, rate});
        }
        return modes;
    }

    void setMode(const DisplayMode& mode) override {
        const ModeRequest wanted{mode.size, mode.refreshRate};
        if (!desktop_.canShow(wanted)) throw std::runtime_error("the mode is too large");
        state_.mode = wanted;
        // With `lags` set, the display keeps its old bounds until catchUp() is called.
        if (!desktop_.lags) desktop_.catchUp();
    }

    void extend(DisplayId anchor, Point origin) override {
        ++desktop_.arrangements;
        desktop_.change([&](Desktop& displays) {
            auto& bounds = find(displays, id())->bounds;
            // The origin is in the coordinates from before this change. change() then counts from
            // the anchor, so with the anchor at x 1920 an origin of 0 ends at -1920.
            bounds = {origin.x, origin.y, bounds.width, bounds.height};
            makeMain(displays, anchor);
        });
    }

    void becomeMain() override {
        ++desktop_.arrangements;
        desktop_.setMain(id());
    }

private:
    FakeDisplays& desktop_;
    Virtual& state_;
};

FakeDisplays::FakeDisplays() {
    setMain(plug());
}

DisplayId FakeDisplays::mainDisplay() const {
    const auto displays = displays_.lock();
    return displays->empty() ? noDisplay : mainOf(*displays)->id;
}

Rect FakeDisplays::bounds(DisplayId display) const {
    auto displays = all();
    const auto* found = find(displays, display);
    return found != nullptr ? found->bounds : Rect{};
}

std::vector<DisplayInfo> FakeDisplays::all() const {
    return displays_.copy();
}

Handle FakeDisplays::subscribe(std::function<void()> onChange) {
    return subscribers_.add(std::move(onChange));
}

std::unique_ptr<VirtualDisplay> FakeDisplays::createVirtualDisplay(
    const std::string& name, const std::vector<ModeRequest>& modes) {
    // The order of the modes matters: the first one that fits becomes the current mode.
    const auto mode = std::ranges::find_if(modes, [&](const auto& mode) { return canShow(mode); });
    if (virtualDisplay) throw std::logic_error("there is a virtual display already");
    if (failsToCreate || support != VirtualDisplaySupport::available || mode == modes.end()) {
        throw std::runtime_error("no room for a display");
    }
    ++displaysCreated;
    // Has to be set before the next two steps, which both read it.
    virtualDisplay = Virtual{++lastId_, name, modes, *mode};
    resizeVirtualDisplay(lags ? Size{800, 800} : mode->size);
    return std::make_unique<Display>(*this);
}

DisplayId FakeDisplays::plug(Rect bounds, DisplayKind kind) {
    change([&](Desktop& displays) { displays.push_back({++lastId_, kind, bounds}); });
    return lastId_;
}

void FakeDisplays::unplug(DisplayId display) {
    change([&](Desktop& displays) {
        std::erase_if(displays, [&](const auto& other) { return other.id == display; });
    });
}

void FakeDisplays::setBounds(DisplayId display, Rect bounds) {
    // Moving the main display to x 100 leaves it at 0 and shifts the others by -100 instead.
    change([&](Desktop& displays) { find(displays, display)->bounds = bounds; });
}

void FakeDisplays::setMain(DisplayId display) {
    change([&](Desktop& displays) { makeMain(displays, display); });
}

void FakeDisplays::catchUp() {
    if (virtualDisplay) resizeVirtualDisplay(virtualDisplay->mode.size);
}

void FakeDisplays::plugIntoVirtualDisplay() {
    change([&](Desktop& displays) {
        find(displays, virtualDisplay->id)->kind = DisplayKind::external;
    });
}

bool FakeDisplays::canShow(const ModeRequest& mode) const {
    return mode.size.width <= maxWidth && mode.refreshRate <= maxRefreshRate;
}

void FakeDisplays::resizeVirtualDisplay(Size size) {
    change([&](Desktop& displays) {
        auto* display = find(displays, virtualDisplay->id);
        // A virtual display that is not in the list, being new or unplugged, goes to the right of
        // all others: with right edges at 1920 and 3200 it starts at 3200.
        if (display == nullptr) {
            Rect bounds;
            for (const auto& other : displays) bounds.x = std::max(bounds.x, other.bounds.maxX());
            displays.push_back({virtualDisplay->id, DisplayKind::virtualDisplay, bounds});
            // Taken only after push_back(), which may move the elements.
            display = &displays.back();
        }
        display->bounds.width = size.width;
        display->bounds.height = size.height;
    });
}

void FakeDisplays::change(const std::function<void(Desktop&)>& edit) {
    auto displays = all();
    edit(displays);
    countFromMainDisplay(displays);
    // exchange() returns the old list, so an edit that changes nothing notifies no one, and
    // subscribers that are called already read the new list.
    if (displays_.exchange(displays) != displays) subscribers_.notify();
}

}  // namespace pavo::test
