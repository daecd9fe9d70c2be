#pragma once

#include "platform/linux/x11/x_connection.h"
#include "platform/workspaces.h"

namespace pavo {

/// Asks the window manager, which may refuse.
class XWorkspaces final : public Workspaces {
public:
    void showOnAll(std::uintptr_t window) override;
    void leaveOutOfTaskLists(std::uintptr_t window) override;
    void focus(std::uintptr_t window) override;

private:
    bool isMapped(xcb_window_t window) const;
    std::uint32_t userTime(xcb_window_t window) const;

    XConnection x_;
};

}  // namespace pavo
