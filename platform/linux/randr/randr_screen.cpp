#include "platform/linux/randr/randr_screen.h"

#include <exception>

#include "platform/linux/randr/randr_modeset.h"

namespace pavo {
namespace {

/// The version that brought the primary output, and reading without probing.
constexpr std::pair<std::uint32_t, std::uint32_t> neededVersion{1, 3};

VirtualDisplaySupport randrSupport(const XConnection& x) {
    if (!x.extension(xcb_randr_id)) return VirtualDisplaySupport::absent;
    const auto version = x.ask(xcb_randr_query_version, xcb_randr_query_version_reply,
                               neededVersion.first, neededVersion.second);
    return version && std::pair(version->major_version, version->minor_version) >= neededVersion
               ? VirtualDisplaySupport::available
               : VirtualDisplaySupport::outdated;
}

Handle grabServer(const XConnection& x) {
    xcb_grab_server(x.get());
    return Handle([&x] {
        xcb_ungrab_server(x.get());
        x.flush();
    });
}

/// The monitors' come first, so that a window which is on ours as well stays with the monitor.
std::vector<DisplayMove> movesBetween(const RandrState& state, const RandrLayout& wanted) {
    const auto* ours = state.loan ? state.output(state.loan->output) : nullptr;
    std::vector<DisplayMove> moves;
    for (const auto& after : wanted.crtcs) {
        const auto& before = *state.crtc(after.id);
        if (!before.isOn() || !after.isOn()) continue;
        moves.insert(ours && ours->crtc == after.id ? moves.end() : moves.begin(),
                     {before.area, after.area.origin()});
    }
    return moves;
}

}  // namespace

RandrScreen::RandrScreen() : support_(randrSupport(x_)) {
    const std::uint32_t rootEvents =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &rootEvents);
    if (canChange()) {
        xcb_randr_select_input(x_.get(), x_.root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    refresh();
    events_.emplace(
        x_, "app.pavoline.displaymanager", [this](const auto& event) { handle(event); },
        [this] { change([] {}); });
}

Handle RandrScreen::subscribe(std::function<void()> onChange) {
    return subscribers_.add(std::move(onChange));
}

void RandrScreen::change(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::unique_lock lock(serverMutex_);
    Handle grab = grabServer(x_);
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    const bool hasChanged = refresh();
    grab.reset();
    lock.unlock();

    if (hasChanged) subscribers_.notify();
    if (failure) std::rethrow_exception(failure);
}

void RandrScreen::apply(const RandrState& state, const RandrLayout& wanted) {
    windows_.carry(movesBetween(state, wanted), [&] { setLayout(x_, state, wanted); });
}

void RandrScreen::handle(const xcb_generic_event_t& event) {
    const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (eventType(event) == XCB_PROPERTY_NOTIFY && property.atom != XCB_ATOM_RESOURCE_MANAGER) {
        return;
    }

    // One change makes dozens of events, and the map already shows those that are older than it.
    std::unique_lock lock(serverMutex_);
    if (static_cast<std::int32_t>(event.full_sequence - mapSequence_) < 0) return;
    const bool hasChanged = refresh();
    lock.unlock();

    if (hasChanged) subscribers_.notify();
}

DesktopMap RandrScreen::readMap() const {
    const int scale = scaleFromResources(x_.property(x_.root(), XCB_ATOM_RESOURCE_MANAGER));
    if (canChange()) return DesktopMap::of(RandrState::read(x_), scale);

    DesktopMap map{.scale = scale, .support = support_};
    if (const auto screen = x_.ask(xcb_get_geometry, xcb_get_geometry_reply, x_.root())) {
        map.displays.push_back(
            {.id = x_.root(), .area = {0, 0, screen->width, screen->height}, .isPrimary = true});
    }
    return map;
}

bool RandrScreen::refresh() {
    // Another client's change can fall between our requests; its events are then newer than this.
    mapSequence_ = xcb_no_operation(x_.get()).sequence;
    const auto map = readMap();
    return map_.exchange(map) != map;
}

}  // namespace pavo
