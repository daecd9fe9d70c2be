#pragma once

#include <cstdint>

namespace pavo {

/// The keys of an ANSI keyboard without a keypad, named as on the US layout. The ones that write a
/// character come first, up to `space`.
enum class VirtualKey : std::uint8_t {
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    minus, equals, leftBracket, rightBracket, backslash,
    semicolon, apostrophe, grave, comma, period, slash, space,
    enter, escape, backspace, tab, capsLock,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    insert, home, pageUp, deleteForward, end, pageDown,
    rightArrow, leftArrow, downArrow, upArrow,
    leftControl, leftShift, leftOption, leftCommand,
    rightControl, rightShift, rightOption, rightCommand,
    // clang-format on
};

constexpr bool writesCharacter(VirtualKey key) {
    return key <= VirtualKey::space;
}

}  // namespace pavo
