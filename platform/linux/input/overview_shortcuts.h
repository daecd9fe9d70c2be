#pragma once

#include <optional>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "platform/input_sink.h"
#include "platform/linux/input/x_keymap.h"

namespace pavo {

/// The keys that a window manager has for one of its own views: `key` tapped while `held` are down.
struct DesktopShortcut {
    std::vector<xkb_keysym_t> held;
    xkb_keysym_t key = XKB_KEY_NoSymbol;
};

/// The shortcut of the running window manager's overview of windows, by default; nothing for one
/// that has no such overview, or none that we know of.
std::optional<DesktopShortcut> overviewShortcut(const XConnection& x, DesktopAction action);

/// Presses it on the present layout, or nothing at all when one of its keys is missing there. The
/// modifier keys must be up.
void press(const XConnection& x, XKeymap& keymap, const DesktopShortcut& shortcut);

}  // namespace pavo
