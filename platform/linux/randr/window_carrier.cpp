/*
 * Shifts application windows and the pointer along with displays that change their place on the
 * root window. `carry` notes where everything is, lets the caller move the displays, then asks the
 * window manager to move each affected window by as much as its display. The targets are
 * remembered for a short while, so that a second change soon after the first builds on where the
 * windows are going, not on where they still are.
 */
#include "platform/linux/randr/window_carrier.h"

#include <algorithm>

#include "platform/linux/x11/ewmh.h"

namespace pavo {
namespace {

/// How long a window is taken to be where we sent it, rather than where it is seen.
constexpr auto windowManagerLag = 500ms;

/// `area` after the move of the display that holds its centre.
XArea carried(XArea area, const std::vector<DisplayMove>& moves) {
    // The centre decides for a window that straddles two displays. One at x = 1500, 1000 wide, has
    // its centre at 2000 and belongs to a display that starts at 1920. If that display moves to
    // 3200, the window goes by 1280 to 2780. A centre outside all displays leaves the area as it
    // is.
    const XPixel centre{area.x + area.width / 2, area.y + area.height / 2};
    const auto move =
        std::ranges::find_if(moves, [&](const auto& each) { return each.from.contains(centre); });
    if (move != moves.end()) {
        area.x += move->to.x - move->from.x;
        area.y += move->to.y - move->from.y;
    }
    return area;
}

}  // namespace

void WindowCarrier::carry(const std::vector<DisplayMove>& moves,
                          const std::function<void()>& moveDisplays) {
    // Also true for an empty list and for displays that just change size.
    if (std::ranges::all_of(moves,
                            [](const auto& move) { return move.from.origin() == move.to; })) {
        moveDisplays();
        return;
    }
    // Windows and pointer must be read before the displays move, since their places are compared
    // with the old areas in `from`.
    const auto windows = applicationWindows();
    const auto pointer = x_.ask(xcb_query_pointer, xcb_query_pointer_reply, x_.root());
    moveDisplays();

    requested_.clear();
    requestedAt_ = std::chrono::steady_clock::now();
    for (const auto& [window, place] : windows) {
        if (const XArea target = carried(place, moves); target != place) {
            moveWindow(window, target.origin());
            requested_[window] = target;
        }
    }
    if (pointer) {
        const XArea target = carried({pointer->root_x, pointer->root_y}, moves);
        // Without a source window the warp is unconditional, and with the root as destination the
        // target is absolute.
        xcb_warp_pointer(x_.get(), XCB_NONE, x_.root(), 0, 0, 0, 0, target.x, target.y);
    }
}

WindowCarrier::Places WindowCarrier::applicationWindows() const {
    const bool mayLag = std::chrono::steady_clock::now() - requestedAt_ < windowManagerLag;
    Places places;
    for (const auto window : readHint(x_, x_.root(), "_NET_CLIENT_LIST")) {
        // A change 200 ms after the last one starts from the requested place; one after 600 ms
        // asks the server again. Windows in `requested_` passed the `placesItself` check when they
        // were first listed.
        if (mayLag && requested_.contains(window)) {
            places[window] = requested_.at(window);
        } else if (const auto place = placeOf(window); place && !placesItself(window)) {
            places[window] = *place;
        }
    }
    return places;
}

/// Panels and the desktop watch the displays themselves.
bool WindowCarrier::placesItself(xcb_window_t window) const {
    const auto types = readHint(x_, window, "_NET_WM_WINDOW_TYPE");
    return std::ranges::any_of(types, [&](xcb_atom_t type) {
        return type == x_.atom("_NET_WM_WINDOW_TYPE_DOCK") ||
               type == x_.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    });
}

std::optional<XArea> WindowCarrier::placeOf(xcb_window_t window) const {
    const auto size = x_.ask(xcb_get_geometry, xcb_get_geometry_reply, window);
    // The geometry's own x and y are relative to the parent, often the window manager's frame, so
    // the origin is translated to the root instead.
    const auto origin =
        x_.ask(xcb_translate_coordinates, xcb_translate_coordinates_reply, window, x_.root(), 0, 0);
    // A window may close between the listing and these requests; it is then left out.
    if (!size || !origin) return std::nullopt;
    return XArea{origin->dst_x, origin->dst_y, size->width, size->height};
}

void WindowCarrier::moveWindow(xcb_window_t window, XPixel origin) const {
    // The bits for width and height stay unset, so the window keeps its size.
    constexpr std::uint32_t hasX = 1 << 8, hasY = 1 << 9, onBehalfOfUser = 2 << 12;

    // With static gravity the place is that of the window itself, not of its frame.
    askWindowManager(x_, window, "_NET_MOVERESIZE_WINDOW",
                     {XCB_GRAVITY_STATIC | hasX | hasY | onBehalfOfUser,
                      static_cast<std::uint32_t>(origin.x), static_cast<std::uint32_t>(origin.y)});
}

}  // namespace pavo
