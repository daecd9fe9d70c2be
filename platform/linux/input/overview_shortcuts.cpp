#include "platform/linux/input/overview_shortcuts.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <string_view>

#include "platform/linux/input/xtest.h"
#include "platform/linux/x11/ewmh.h"

namespace pavo {
namespace {

struct WindowManagerShortcuts {
    /// As it names itself (EWMH).
    std::string_view name;
    std::optional<DesktopShortcut> allWindows;
    std::optional<DesktopShortcut> applicationWindows;
};

/// The overlay key of GNOME Shell opens its Activities overview, which has no view of one
/// application's windows. KWin has its Overview, and Present Windows of the current application.
const auto windowManagers = std::to_array<WindowManagerShortcuts>({
    {"GNOME Shell", DesktopShortcut{{}, XKB_KEY_Super_L}, std::nullopt},
    {"KWin", DesktopShortcut{{XKB_KEY_Super_L}, XKB_KEY_w},
     DesktopShortcut{{XKB_KEY_Control_L}, XKB_KEY_F7}},
});

std::string windowManagerName(const XConnection& x) {
    const auto check = readHint(x, x.root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) return "";
    const std::string name = x.property(check.front(), x.atom("_NET_WM_NAME"));
    return name.substr(0, name.find('\0'));
}

}  // namespace

std::optional<DesktopShortcut> overviewShortcut(const XConnection& x, DesktopAction action) {
    const auto manager =
        std::ranges::find(windowManagers, windowManagerName(x), &WindowManagerShortcuts::name);
    if (manager == windowManagers.end()) return std::nullopt;
    switch (action) {
        case DesktopAction::showAllWindows: return manager->allWindows;
        case DesktopAction::showApplicationWindows: return manager->applicationWindows;
        case DesktopAction::spaceToRight:
        case DesktopAction::spaceToLeft: break;
    }
    return std::nullopt;
}

void press(const XConnection& x, XKeymap& keymap, const DesktopShortcut& shortcut) {
    keymap.refresh();
    std::vector<xcb_keycode_t> keycodes;
    for (const xkb_keysym_t symbol : shortcut.held) {
        const auto keycode = keymap.keycodeOf(symbol);
        if (!keycode) return;
        keycodes.push_back(*keycode);
    }
    const auto keycode = keymap.keycodeOf(shortcut.key);
    if (!keycode) return;

    for (const xcb_keycode_t held : keycodes) injectXEvent(x, XCB_KEY_PRESS, held);
    injectXEvent(x, XCB_KEY_PRESS, *keycode);
    injectXEvent(x, XCB_KEY_RELEASE, *keycode);
    for (const xcb_keycode_t held : keycodes | std::views::reverse) {
        injectXEvent(x, XCB_KEY_RELEASE, held);
    }
}

}  // namespace pavo
