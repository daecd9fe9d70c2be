#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/linux/x11/x_connection.h"

namespace pavo {

// The two ways to talk to the window manager (EWMH): it tells in properties and is asked in
// messages.

/// A property that lists numbers, windows or atoms; empty when the window has none.
std::vector<std::uint32_t> readHint(const XConnection& x, xcb_window_t window,
                                    std::string_view name);

/// Returns once the server has the request. The window manager may be slow to act, or refuse.
void askWindowManager(const XConnection& x, xcb_window_t window, std::string_view request,
                      const std::array<std::uint32_t, 5>& arguments);

}  // namespace pavo
