#include "platform/linux/input/keystroke.h"

#include <array>
#include <string_view>

#include "platform/text.h"

namespace pavo {
namespace {

// Both in the order of `VirtualKey`. The right-hand modifiers go by the left-hand symbols, because
// many layouts give those keys another job.
constexpr std::string_view usCharacters = "abcdefghijklmnopqrstuvwxyz1234567890-=[]\\;'`,./ ";
constexpr auto otherSymbols = std::to_array<xkb_keysym_t>({
    XKB_KEY_Return,    XKB_KEY_Escape,    XKB_KEY_BackSpace, XKB_KEY_Tab,     XKB_KEY_Caps_Lock,
    XKB_KEY_F1,        XKB_KEY_F2,        XKB_KEY_F3,        XKB_KEY_F4,      XKB_KEY_F5,
    XKB_KEY_F6,        XKB_KEY_F7,        XKB_KEY_F8,        XKB_KEY_F9,      XKB_KEY_F10,
    XKB_KEY_F11,       XKB_KEY_F12,       XKB_KEY_Insert,    XKB_KEY_Home,    XKB_KEY_Page_Up,
    XKB_KEY_Delete,    XKB_KEY_End,       XKB_KEY_Page_Down, XKB_KEY_Right,   XKB_KEY_Left,
    XKB_KEY_Down,      XKB_KEY_Up,        XKB_KEY_Control_L, XKB_KEY_Shift_L, XKB_KEY_Alt_L,
    XKB_KEY_Control_L, XKB_KEY_Control_L, XKB_KEY_Shift_L,   XKB_KEY_Alt_L,   XKB_KEY_Control_L,
});
static_assert(usCharacters.size() + otherSymbols.size() ==
              static_cast<std::size_t>(VirtualKey::rightCommand) + 1);

xkb_keysym_t symbolOf(VirtualKey key) {
    const auto index = static_cast<std::size_t>(key);
    return writesCharacter(key) ? xkb_utf32_to_keysym(usCharacters[index])
                                : otherSymbols[index - usCharacters.size()];
}

/// `NoSymbol` for a control character that no key stands for.
xkb_keysym_t symbolOf(char32_t codePoint) {
    if (codePoint == '\n') return XKB_KEY_Return;
    const bool isControl = codePoint < ' ' || (codePoint >= 0x80 && codePoint < 0xA0);
    const bool hasKey = codePoint == '\b' || codePoint == '\t' || codePoint == '\r';
    return isControl && !hasKey ? XKB_KEY_NoSymbol : xkb_utf32_to_keysym(codePoint);
}

Keystroke strokeOfKey(const KeyEvent& event) {
    const bool goesByLegend = event.legend && writesCharacter(*event.key);
    return {.action = event.action,
            .key = event.key,
            .symbol = goesByLegend ? xkb_keysym_to_lower(xkb_utf32_to_keysym(*event.legend))
                                   : symbolOf(*event.key),
            .modifiers = event.modifiers};
}

void appendText(const KeyEvent& event, std::vector<Keystroke>& strokes) {
    const std::u32string text = event.text == "\r\n" ? U"\n" : codePoints(event.text);
    const bool isShortcut = event.modifiers && event.modifiers->makeShortcut();
    for (const char32_t codePoint : text) {
        const xkb_keysym_t symbol = symbolOf(codePoint);
        if (symbol == XKB_KEY_NoSymbol) continue;
        strokes.push_back({.action = text.size() == 1 ? event.action : KeyEvent::Action::tap,
                           .key = event.key,
                           .symbol = isShortcut ? xkb_keysym_to_lower(symbol) : symbol,
                           .isText = !isShortcut,
                           .modifiers = event.modifiers});
    }
}

}  // namespace

std::vector<Keystroke> keystrokesFor(std::span<const KeyEvent> events) {
    std::vector<Keystroke> strokes;
    strokes.reserve(events.size());
    for (const KeyEvent& event : events) {
        if (event.key && (event.text.empty() || !writesCharacter(*event.key))) {
            strokes.push_back(strokeOfKey(event));
        } else {
            appendText(event, strokes);
        }
    }
    return strokes;
}

}  // namespace pavo
