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

void XWorkspaces::focus(std::uintptr_t window) {
    // Sent so that only the window manager hears it: Qt's X11 plug-in takes such a request for one
    // of its windows for the focus itself. Qt waits on the server as it shows a window, so the
    // window manager has the map request already and handles this one after it.
    constexpr std::uint32_t askedByApplication = 1;
    const auto id = static_cast<xcb_window_t>(window);
    askWindowManager(x_, id, "_NET_ACTIVE_WINDOW", {askedByApplication, userTime(id), 0, 0, 0});
}

bool XWorkspaces::isMapped(xcb_window_t window) const {
    const auto attributes =
        x_.ask(xcb_get_window_attributes, xcb_get_window_attributes_reply, window);
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

/// The time of the user's last input to the window, as the toolkit tells the window manager.
std::uint32_t XWorkspaces::userTime(xcb_window_t window) const {
    const std::vector<std::uint32_t> timeWindow = readHint(x_, window, "_NET_WM_USER_TIME_WINDOW");
    const std::vector<std::uint32_t> time =
        readHint(x_, timeWindow.empty() ? window : timeWindow[0], "_NET_WM_USER_TIME");
    return time.empty() ? XCB_CURRENT_TIME : time[0];
}

}  // namespace pavo
