#pragma once

#include <cstdint>

namespace pavo {

/// The desktop's virtual workspaces.
class Workspaces {
public:
    virtual ~Workspaces() = default;

    /// Makes one of our windows follow the user to each of them, until it is hidden. It must be on
    /// screen already; `window` is the window system's number for it.
    virtual void showOnAll(std::uintptr_t window) = 0;
};

}  // namespace pavo
