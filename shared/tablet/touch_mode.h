/*
 * Defines the touch modes and the texts that present them to the user.
 */
#pragma once

#include <string_view>

#include "shared/protocol/enum_table.h"

namespace pavo {

/// How touches on the tablet drive the host's pointer.
enum class PavoTouchMode { directTouch, touchPointer, trackpad };

struct TouchModeRow {
    std::string_view rawValue, title, explanation;
};

// The titles don't follow the names: `touchPointer` is shown as "Virtual Trackpad" and `trackpad`
// as "Laptop Trackpad". The 75pt in the text repeats `PavoPointerGeometry::pointerOffset`, so the
// two must change together.
constexpr auto tableOf(PavoTouchMode) {
    return std::to_array<TouchModeRow>({
        {"directTouch", "Direct Touch",
         "iPadOS-style direct touch (tap = click, 1-finger swipe = natural scroll with inertia, "
         "hold & move = drag window/select, hold & release or 2-finger tap = right-click)."},
        {"touchPointer", "Virtual Trackpad",
         "Cursor floats comfortably 75pt above finger so your finger never covers the cursor or "
         "controls."},
        {"trackpad", "Laptop Trackpad",
         "Entire screen functions like a MacBook trackpad for relative mouse cursor navigation."},
    });
}

}  // namespace pavo
