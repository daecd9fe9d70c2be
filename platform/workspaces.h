#pragma once

#include <cstdint>

namespace pavo {

/// The desktop's virtual workspaces, and the lists of the windows on them.
class Workspaces {
public:
    virtual ~Workspaces() = default;

    /// Makes one of our windows follow the user to each of them, until it is hidden. It must be on
    /// screen already; `window` is the window system's number for it.
    virtual void showOnAll(std::uintptr_t window) = 0;

    /// Keeps one of our windows out of the task bar and the pagers, until it is hidden. Asked just
    /// before the window is shown, no task bar lists it even for a moment; asked later, one may.
    virtual void leaveOutOfTaskLists(std::uintptr_t window) = 0;

    /// Asks that one of our windows, once shown, be given the keyboard focus, for the user's last
    /// input to it. Unlike the toolkit's own request, it leaves the window inactive until the focus
    /// has really come.
    virtual void focus(std::uintptr_t window) = 0;
};

}  // namespace pavo
