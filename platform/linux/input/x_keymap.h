#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "platform/handle.h"
#include "platform/linux/x11/x_connection.h"

namespace pavo {

/// A key, and what must be held with it to give a certain symbol.
struct KeyChord {
    xcb_keycode_t keycode = 0;
    bool shift = false;
    bool level3 = false;
};

/// The keyboard layout as it applies to injected keys. It reads the events of its connection, and
/// is used on one thread.
class XKeymap {
public:
    /// Throws `std::runtime_error` when the server has no XKB.
    explicit XKeymap(const XConnection& x);

    /// Catches up with the layout, the active group and the locks, in one round trip as a rule.
    void refresh();

    /// Catches up with a change of layout that has been announced; otherwise the server is not
    /// asked.
    void reloadIfChanged();

    /// Reckons without Caps Lock. Where Shift makes no difference, the answer has `preferShift`.
    std::optional<KeyChord> find(xkb_keysym_t symbol, bool preferShift) const;

    /// These two go by what a key gives by itself in the first group.
    xkb_keysym_t symbolOn(xcb_keycode_t keycode) const;
    std::optional<xcb_keycode_t> keycodeOf(xkb_keysym_t symbol) const;

    /// Keycodes without any symbol.
    std::vector<xcb_keycode_t> unusedKeycodes() const;

    /// Switches Caps Lock off, if it is on, while the handle lives.
    Handle suspendCapsLock() const;

private:
    using State = std::unique_ptr<xkb_state, decltype(&xkb_state_unref)>;

    void reload();
    State stateWith(bool shift, bool level3) const;
    xkb_mod_mask_t maskOf(xkb_keysym_t modifier) const;
    void setCapsLock(bool isOn) const;

    const XConnection& x_;
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context_;
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap_;
    std::int32_t device_ = 0;
    xkb_mod_mask_t level3Mask_ = 0;
    xkb_mod_mask_t lockedModifiers_ = 0;
    xkb_layout_index_t group_ = 0;
};

}  // namespace pavo
