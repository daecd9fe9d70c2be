#pragma once

#include "platform/permissions.h"

namespace pavo {

/// X asks the user nothing: what the server can do, any client may. Under Wayland it could reach
/// only a black screen and a few windows, so there nothing is granted. Decided once, and logged.
class X11Permissions final : public Permissions {
public:
    /// Throws `std::runtime_error` when there is no X display.
    X11Permissions();

    bool isGranted(Permission permission) const override;
    void request(Permission) override {}

private:
    bool canCapture_ = false;
    bool canPostInput_ = false;
};

}  // namespace pavo
