#include "platform/linux/input/x_keymap.h"

#include <ranges>
#include <stdexcept>
#include <string_view>

#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>

// The header has a field named after this keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace pavo {
namespace {

/// X has keycode 8 too, but toolkits take it for no key.
constexpr auto allKeycodes = std::views::iota(9, 256);

/// Each keyboard has a layout of its own, which counts whenever that keyboard types.
std::int32_t injectingKeyboard(const XConnection& x) {
    const auto devices = x.extension(xcb_input_id)
                             ? x.ask(xcb_input_xi_query_device, xcb_input_xi_query_device_reply,
                                     XCB_INPUT_DEVICE_ALL)
                             : nullptr;
    if (devices) {
        for (auto device = xcb_input_xi_query_device_infos_iterator(devices.get()); device.rem > 0;
             xcb_input_xi_device_info_next(&device)) {
            const std::string_view name(xcb_input_xi_device_info_name(device.data),
                                        device.data->name_len);
            if (name == "Virtual core XTEST keyboard") return device.data->deviceid;
        }
    }
    return xkb_x11_get_core_keyboard_device_id(x.get());
}

void subscribeToLayoutChanges(const XConnection& x) {
    constexpr std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t parts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(x.get(), XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts,
                          nullptr);
}

xkb_keysym_t firstSymbol(xkb_keymap* keymap, xkb_keycode_t keycode, xkb_layout_index_t group,
                         xkb_level_index_t level) {
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, group, level, &symbols);
    return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
}

bool hasSymbols(xkb_keymap* keymap, xkb_keycode_t keycode) {
    for (auto group = xkb_keymap_num_layouts_for_key(keymap, keycode); group-- > 0;) {
        for (auto level = xkb_keymap_num_levels_for_key(keymap, keycode, group); level-- > 0;) {
            if (firstSymbol(keymap, keycode, group, level) != XKB_KEY_NoSymbol) return true;
        }
    }
    return false;
}

}  // namespace

XKeymap::XKeymap(const XConnection& x)
    : x_(x),
      context_(xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES), xkb_context_unref),
      keymap_(nullptr, xkb_keymap_unref) {
    if (xkb_x11_setup_xkb_extension(
            x.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        device_ = injectingKeyboard(x);
        subscribeToLayoutChanges(x);
        reload();
    }
    if (!keymap_) throw std::runtime_error("the keyboard layout cannot be read");
}

void XKeymap::refresh() {
    if (const auto state =
            x_.ask(xcb_xkb_get_state, xcb_xkb_get_state_reply, XCB_XKB_ID_USE_CORE_KBD)) {
        lockedModifiers_ = state->lockedMods;
        group_ = state->group;
    }
    reloadIfChanged();
}

void XKeymap::reloadIfChanged() {
    bool hasChanged = false;
    while (XOwned<xcb_generic_event_t>(xcb_poll_for_event(x_.get()))) hasChanged = true;
    if (hasChanged) reload();
}

std::optional<KeyChord> XKeymap::find(xkb_keysym_t symbol, bool preferShift) const {
    for (const bool level3 : {false, true}) {
        const State preferred = stateWith(preferShift, level3);
        const State other = stateWith(!preferShift, level3);
        for (const xcb_keycode_t keycode : allKeycodes) {
            if (xkb_state_key_get_one_sym(preferred.get(), keycode) == symbol) {
                return KeyChord{keycode, preferShift, level3};
            }
            if (xkb_state_key_get_one_sym(other.get(), keycode) == symbol) {
                return KeyChord{keycode, !preferShift, level3};
            }
        }
    }
    return std::nullopt;
}

xkb_keysym_t XKeymap::symbolOn(xcb_keycode_t keycode) const {
    return firstSymbol(keymap_.get(), keycode, 0, 0);
}

std::optional<xcb_keycode_t> XKeymap::keycodeOf(xkb_keysym_t symbol) const {
    for (const xcb_keycode_t keycode : allKeycodes) {
        if (symbolOn(keycode) == symbol) return keycode;
    }
    return std::nullopt;
}

std::vector<xcb_keycode_t> XKeymap::unusedKeycodes() const {
    std::vector<xcb_keycode_t> unused;
    for (const xcb_keycode_t keycode : allKeycodes) {
        if (!hasSymbols(keymap_.get(), keycode)) unused.push_back(keycode);
    }
    return unused;
}

Handle XKeymap::suspendCapsLock() const {
    if ((lockedModifiers_ & XCB_MOD_MASK_LOCK) == 0) return {};
    setCapsLock(false);
    return Handle([this] { setCapsLock(true); });
}

void XKeymap::reload() {
    auto* keymap = xkb_x11_keymap_new_from_device(context_.get(), x_.get(), device_,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) return;
    keymap_.reset(keymap);
    level3Mask_ = maskOf(XKB_KEY_ISO_Level3_Shift);
}

XKeymap::State XKeymap::stateWith(bool shift, bool level3) const {
    State state(xkb_state_new(keymap_.get()), xkb_state_unref);
    const xkb_mod_mask_t held = (shift ? XCB_MOD_MASK_SHIFT : 0) | (level3 ? level3Mask_ : 0);
    xkb_state_update_mask(state.get(), held, 0, lockedModifiers_ & ~XCB_MOD_MASK_LOCK, 0, 0,
                          group_);
    return state;
}

xkb_mod_mask_t XKeymap::maskOf(xkb_keysym_t modifier) const {
    const State state(xkb_state_new(keymap_.get()), xkb_state_unref);
    if (const auto keycode = keycodeOf(modifier)) {
        xkb_state_update_key(state.get(), *keycode, XKB_KEY_DOWN);
    }
    return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_DEPRESSED);
}

void XKeymap::setCapsLock(bool isOn) const {
    xcb_xkb_latch_lock_state(x_.get(), XCB_XKB_ID_USE_CORE_KBD, XCB_MOD_MASK_LOCK,
                             isOn ? XCB_MOD_MASK_LOCK : 0, false, 0, 0, false, 0);
}

}  // namespace pavo
