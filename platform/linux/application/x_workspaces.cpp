#include "platform/linux/application/x_workspaces.h"

#include "platform/linux/x11/ewmh.h"

namespace pavo {

void XWorkspaces::showOnAll(std::uintptr_t window) {
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    constexpr std::uint32_t askedByApplication = 1;
    askWindowManager(x_, static_cast<xcb_window_t>(window), "_NET_WM_DESKTOP",
                     {allDesktops, askedByApplication});
}

void XWorkspaces::leaveOutOfTaskLists(std::uintptr_t window) {
    constexpr std::uint32_t add = 1;
    constexpr std::uint32_t askedByApplication = 1;
    askWindowManager(x_, static_cast<xcb_window_t>(window), "_NET_WM_STATE",
                     {add, x_.atom("_NET_WM_STATE_SKIP_TASKBAR"),
                      x_.atom("_NET_WM_STATE_SKIP_PAGER"), askedByApplication, 0});
}

}  // namespace pavo
