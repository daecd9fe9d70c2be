/*
 * Runs a virtual monitor on an output borrowed from the X server: gives it modes, switches it on
 * and moves it among the other monitors. Changes run inside `screen_.change`, and their steps read
 * the state anew where an earlier step may have altered it. `show` picks a mode and a place,
 * `place` just a place, and both end in `apply`, which puts the edited CRTC into a copy of the
 * layout and hands that to the screen.
 */
#include "platform/linux/randr/randr_virtual_display.h"

#include <algorithm>
#include <stdexcept>

#include "platform/linux/randr/output_loan.h"
#include "platform/linux/randr/randr_modes.h"

namespace pavo {

RandrVirtualDisplay::RandrVirtualDisplay(RandrScreen& screen, const std::string& name,
                                         const std::vector<ModeRequest>& modes)
    : screen_(screen), x_(screen.x()), offered_(modes) {
    if (!screen.canChange()) throw std::runtime_error("the X server lacks RandR 1.3");
    screen.change([&] {
        output_ = borrowOutput(screen, name);
        // Set right after the borrowing, before the steps that can throw: if one does, the members
        // built so far are destroyed, and `loan_` must already know how to give the output back.
        // It captures `screen` and not `this`, so `screen` has to outlive it.
        loan_ = Handle([&screen] { screen.change([&] { returnOutput(screen); }); });
        addModes();
        showFirstPossibleMode();
    });
}

bool RandrVirtualDisplay::offerModes(const std::vector<ModeRequest>& modes) {
    // An unchanged list costs no requests and gets the earlier answer again. The comparison heeds
    // order, so the same modes in another order count as new.
    if (modes != offered_) {
        offered_ = modes;
        screen_.change([&] { addModes(); });
    }
    return hasEveryMode_;
}

std::vector<DisplayMode> RandrVirtualDisplay::modes() const {
    const int scale = screen_.map()->scale;
    std::vector<DisplayMode> modes;
    for (const auto& [size, refreshRate] : offered_) {
        // With a scale of 2, a request for 1280x720 becomes a mode of 2560x1440 pixels.
        modes.push_back({size, {size.width * scale, size.height * scale}, refreshRate});
    }
    return modes;
}

void RandrVirtualDisplay::setMode(const DisplayMode& mode) {
    screen_.change([&] {
        show(mode);
        // Comes after `show`, with a state read anew, since the one from before would still have
        // the display in its old mode.
        removeModes(x_, RandrState::read(x_), output_, modes());
    });
}

void RandrVirtualDisplay::extend(DisplayId anchor, Point origin) {
    screen_.change([&] {
        const auto state = RandrState::read(x_);
        const int scale = screen_.map()->scale;
        place(state, DesktopMap::of(state, scale).toPixel(origin), anchor);
    });
}

void RandrVirtualDisplay::becomeMain() {
    // An unplugged monitor may still lie in that corner; its windows then show on ours.
    screen_.change([&] { place(RandrState::read(x_), {0, 0}, output_); });
}

void RandrVirtualDisplay::addModes() {
    const auto state = RandrState::read(x_);
    const auto wanted = modes();
    removeModes(x_, state, output_, wanted);

    hasEveryMode_ = true;
    // A refused mode doesn't stop the others: if the second of three fails, the third is still
    // tried, and `offerModes` returns false.
    for (const auto& mode : wanted) {
        try {
            addMode(x_, state, output_, mode);
        } catch (const std::runtime_error&) {
            hasEveryMode_ = false;
        }
    }
}

void RandrVirtualDisplay::showFirstPossibleMode() {
    // Modes are tried in the order they were offered. If none works, the caller hears why the
    // first one failed; an empty list has its own message.
    std::optional<std::string> firstFailure;
    for (const auto& mode : modes()) {
        try {
            return show(mode);
        } catch (const std::runtime_error& error) {
            if (!firstFailure) firstFailure = error.what();
        }
    }
    throw std::runtime_error(firstFailure.value_or("no mode was asked for"));
}

void RandrVirtualDisplay::show(const DisplayMode& mode) {
    const auto id = addMode(x_, RandrState::read(x_), output_, mode);
    // Read again, because the first state may predate the mode that `addMode` has just made.
    const auto state = RandrState::read(x_);
    auto crtc = crtcIn(state);
    if (crtc.mode == id) return;

    const XArea others = state.layout.extent(crtc.id);
    // A display that is on keeps its left edge unless it touches the others from the left. If it
    // spans 0 to 1280 and the others start at 1280, a new width of 1920 puts it at 1280 - 1920 =
    // -640. `apply` then shifts the layout, so that it starts at 0 and the others at 1920.
    XPixel origin = crtc.area.origin();
    if (!crtc.isOn()) {
        origin = {others.maxX(), DesktopMap::of(state, 1).main().area.y};
    } else if (crtc.area.maxX() == others.x) {
        // On the left, it is the right edge that must stay in touch with the monitors.
        origin.x = others.x - mode.pixelSize.width;
    }
    // Fields not named here, such as the rotation, go back to their defaults.
    crtc = {.id = crtc.id,
            .mode = id,
            .area = {origin.x, origin.y, mode.pixelSize.width, mode.pixelSize.height},
            .outputs = {output_}};
    apply(state, crtc, state.layout.primary);
}

void RandrVirtualDisplay::place(const RandrState& state, XPixel origin,
                                xcb_randr_output_t primary) {
    auto crtc = crtcIn(state);
    if (!crtc.isOn()) throw std::runtime_error("the virtual display has been switched off");
    crtc.area.x = origin.x;
    crtc.area.y = origin.y;
    apply(state, crtc, primary);
}

void RandrVirtualDisplay::apply(const RandrState& state, const RandrCrtc& crtc,
                                xcb_randr_output_t primary) {
    // `crtc` must stem from this same `state`, so that its id is found in the copy.
    auto layout = state.layout;
    *std::ranges::find(layout.crtcs, crtc.id, &RandrCrtc::id) = crtc;
    // Has to precede the next line, which takes the size of the extent as that of the screen and
    // so counts on a layout that starts at the origin.
    layout.moveTo({0, 0});
    layout.screenSize = layout.extent().size();
    layout.primary = primary;
    screen_.apply(state, layout);
}

RandrCrtc RandrVirtualDisplay::crtcIn(const RandrState& state) const {
    const auto* output = state.output(output_);
    // The output may have vanished or got a real monitor since it was borrowed, and must then be
    // left alone.
    if (!output || state.kindOf(*output) != DisplayKind::virtualDisplay) {
        throw std::runtime_error("the virtual display's output is no longer free");
    }
    const auto* crtc =
        output->crtc != XCB_NONE ? state.crtc(output->crtc) : state.freeCrtc(*output);
    if (!crtc) throw std::runtime_error("the graphics card cannot drive another display");
    return *crtc;
}

}  // namespace pavo
