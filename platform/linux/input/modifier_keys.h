#pragma once

#include <map>
#include <optional>

#include "platform/input_sink.h"
#include "platform/linux/input/x_keymap.h"

namespace pavo {

struct XModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool level3 = false;
};

/// The modifier keys that injection has down. X reads an event's modifiers off the keyboard, so the
/// keys are pressed or lifted around each event that asks for other ones. Used on one thread.
class ModifierKeys {
public:
    ModifierKeys(const XConnection& x, XKeymap& keymap) : x_(x), keymap_(keymap) {}
    ~ModifierKeys() { become({}); }

    static bool isModifier(xkb_keysym_t symbol);

    /// For a modifier that goes down and up as a key of its own.
    void hold(VirtualKey key, xkb_keysym_t symbol);
    void letGo(VirtualKey key);

    /// What an event is to be seen with: its own modifiers, or else the held ones.
    XModifiers resolve(const std::optional<Modifiers>& modifiers) const;

    /// Has exactly these down while the handle lives, and the held ones again afterwards.
    Handle impose(XModifiers modifiers);

private:
    XModifiers held() const;
    void become(XModifiers modifiers);
    void set(xkb_keysym_t symbol, bool isDown);

    const XConnection& x_;
    XKeymap& keymap_;
    std::map<VirtualKey, xkb_keysym_t> heldKeys_;
    std::map<xkb_keysym_t, xcb_keycode_t> pressed_;
};

}  // namespace pavo
