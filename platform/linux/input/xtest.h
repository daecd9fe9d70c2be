#pragma once

#include <cstdint>

#include <xcb/xtest.h>

#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo {

/// Presses or releases a key or a button: `type` is the event that clients will get.
inline void injectXEvent(const XConnection& x, std::uint8_t type, std::uint8_t keyOrButton) {
    xcb_test_fake_input(x.get(), type, keyOrButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

inline void injectXMotion(const XConnection& x, XPixel to) {
    constexpr std::uint8_t absolute = 0;
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, absolute, XCB_CURRENT_TIME, x.root(),
                        static_cast<std::int16_t>(to.x), static_cast<std::int16_t>(to.y), 0);
}

}  // namespace pavo
