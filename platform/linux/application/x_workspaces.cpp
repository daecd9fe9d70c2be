#include "platform/linux/application/x_workspaces.h"

#include <algorithm>
#include <array>

#include "platform/linux/x11/ewmh.h"

namespace pavo {

void XWorkspaces::showOnAll(std::uintptr_t window) {
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    constexpr std::uint32_t askedByApplication = 1;
    askWindowManager(x_, static_cast<xcb_window_t>(window), "_NET_WM_DESKTOP",
                     {allDesktops, askedByApplication});
}

void XWorkspaces::leaveOutOfTaskLists(std::uintptr_t window) {
    const auto id = static_cast<xcb_window_t>(window);
    const std::array<std::uint32_t, 2> skipped = {x_.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                                  x_.atom("_NET_WM_STATE_SKIP_PAGER")};
    if (isMapped(id)) {
        constexpr std::uint32_t add = 1;
        constexpr std::uint32_t askedByApplication = 1;
        askWindowManager(x_, id, "_NET_WM_STATE",
                         {add, skipped[0], skipped[1], askedByApplication, 0});
        return;
    }
    // Until a window is mapped its own property is its state, which the window manager reads as it
    // maps it. The toolkit adds its own to what it finds there.
    std::vector<std::uint32_t> state = readHint(x_, id, "_NET_WM_STATE");
    for (const std::uint32_t atom : skipped) {
        if (std::ranges::find(state, atom) == state.end()) state.push_back(atom);
    }
    x_.succeeded(xcb_change_property_checked(
        x_.get(), XCB_PROP_MODE_REPLACE, id, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
        static_cast<std::uint32_t>(state.size()), state.data()));
}

bool XWorkspaces::isMapped(xcb_window_t window) const {
    const auto attributes =
        x_.ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, window);
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

}  // namespace pavo
