#pragma once

#include "platform/linux/x11/x11_displays.h"
#include "platform/permissions.h"
#include "platform/screen_capture.h"

namespace pavo {

/// Reads displays through MIT-SHM, and only the rows that DAMAGE reports as drawn on. A source
/// follows its display when that is moved or resized.
class X11ScreenCapture final : public ScreenCapture {
public:
    X11ScreenCapture(X11Displays& displays, const Permissions& permissions)
        : displays_(displays), permissions_(permissions) {}

    std::unique_ptr<ScreenSource> open(const ScreenSourceSettings& settings,
                                       std::function<void()> onChange) override;

private:
    X11Displays& displays_;
    const Permissions& permissions_;
};

}  // namespace pavo
