#pragma once

#include <optional>
#include <span>
#include <vector>

#include <xkbcommon/xkbcommon.h>

#include "platform/input_sink.h"

namespace pavo {

/// A key event in X's terms, where one key gives one symbol.
struct Keystroke {
    KeyEvent::Action action = KeyEvent::Action::tap;
    std::optional<VirtualKey> key;
    xkb_keysym_t symbol = XKB_KEY_NoSymbol;
    /// The symbol must arrive as it is, whatever Shift and Caps Lock would make of it.
    bool isText = false;
    std::optional<Modifiers> modifiers;

    bool isRelease() const { return action == KeyEvent::Action::up; }
};

/// Text of several code points becomes a tap for each. Command becomes Control, and Option Alt.
std::vector<Keystroke> keystrokesFor(std::span<const KeyEvent> events);

}  // namespace pavo
