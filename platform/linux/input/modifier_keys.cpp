#include "platform/linux/input/modifier_keys.h"

#include "platform/linux/input/xtest.h"

namespace pavo {

bool ModifierKeys::isModifier(xkb_keysym_t symbol) {
    return symbol == XKB_KEY_Control_L || symbol == XKB_KEY_Alt_L || symbol == XKB_KEY_Shift_L;
}

void ModifierKeys::hold(VirtualKey key, xkb_keysym_t symbol) {
    heldKeys_[key] = symbol;
    become(held());
}

void ModifierKeys::letGo(VirtualKey key) {
    heldKeys_.erase(key);
    become(held());
}

XModifiers ModifierKeys::resolve(const std::optional<Modifiers>& modifiers) const {
    if (!modifiers) return held();
    return {.control = modifiers->control || modifiers->command,
            .alt = modifiers->option,
            .shift = modifiers->shift};
}

Handle ModifierKeys::impose(XModifiers modifiers) {
    become(modifiers);
    return Handle([this] { become(held()); });
}

XModifiers ModifierKeys::held() const {
    XModifiers modifiers;
    for (const auto& [key, symbol] : heldKeys_) {
        modifiers.control |= symbol == XKB_KEY_Control_L;
        modifiers.alt |= symbol == XKB_KEY_Alt_L;
        modifiers.shift |= symbol == XKB_KEY_Shift_L;
    }
    return modifiers;
}

void ModifierKeys::become(XModifiers modifiers) {
    set(XKB_KEY_Control_L, modifiers.control);
    set(XKB_KEY_Alt_L, modifiers.alt);
    set(XKB_KEY_Shift_L, modifiers.shift);
    set(XKB_KEY_ISO_Level3_Shift, modifiers.level3);
}

void ModifierKeys::set(xkb_keysym_t symbol, bool isDown) {
    if (pressed_.contains(symbol) == isDown) return;
    if (!isDown) return injectXEvent(x_, XCB_KEY_RELEASE, pressed_.extract(symbol).mapped());

    keymap_.reloadIfChanged();
    if (const auto keycode = keymap_.keycodeOf(symbol)) {
        pressed_[symbol] = *keycode;
        injectXEvent(x_, XCB_KEY_PRESS, *keycode);
    }
}

}  // namespace pavo
