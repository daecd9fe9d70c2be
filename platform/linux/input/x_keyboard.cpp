#include "platform/linux/input/x_keyboard.h"

#include <algorithm>
#include <array>

#include "platform/linux/input/xtest.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"XKeyboard"};

constexpr int strokesPerSlice = 16;
constexpr auto sliceInterval = 10ms;
/// More than the largest keyboard packet can hold.
constexpr std::size_t maxBacklog = 100'000;
/// A flood of typing would otherwise fill the log, with a line for every packet.
constexpr auto overflowWarningInterval = 5s;

}  // namespace

XKeyboard::~XKeyboard() {
    for (const auto& [key, keycode] : heldKeys_) injectXEvent(x_, XCB_KEY_RELEASE, keycode);
}

void XKeyboard::type(std::span<const Keystroke> strokes) {
    const bool hasRoom = backlog_.size() + strokes.size() <= maxBacklog;
    const Instant now = clock_.now();
    if (!hasRoom &&
        (!lastOverflowWarning_ || now - *lastOverflowWarning_ >= overflowWarningInterval)) {
        lastOverflowWarning_ = now;
        logger.error("Too much text is waiting to be typed; dropping keys");
    }
    for (const Keystroke& stroke : strokes) {
        if (hasRoom || stroke.isRelease()) backlog_.push_back(stroke);
    }
    if (!nextSlice_) typeSlice();
}

void XKeyboard::cancelTyping() {
    std::erase_if(backlog_, [](const Keystroke& stroke) { return !stroke.isRelease(); });
    typeSlice();
}

void XKeyboard::typeSlice() {
    for (int i = 0; i < strokesPerSlice && !backlog_.empty() && perform(backlog_.front()); ++i) {
        backlog_.pop_front();
    }
    x_.flush();
    nextSlice_ = backlog_.empty() ? Handle() : queue_.after(sliceInterval, [this] { typeSlice(); });
}

bool XKeyboard::perform(const Keystroke& stroke) {
    if (ModifierKeys::isModifier(stroke.symbol)) {
        if (!stroke.isRelease()) modifiers_.hold(*stroke.key, stroke.symbol);
        if (stroke.action != KeyEvent::Action::down) modifiers_.letGo(*stroke.key);
        return true;
    }
    // Also before a repeated down, which the server would ignore.
    if (stroke.key) release(*stroke.key);
    if (stroke.isRelease()) return true;

    keymap_.refresh();
    const XModifiers modifiers = modifiers_.resolve(stroke.modifiers);
    if (const auto chord = keymap_.find(stroke.symbol, stroke.isText && modifiers.shift)) {
        strike(stroke, *chord, modifiers);
    } else if (const auto keycode = borrowed_.borrow(stroke.symbol)) {
        strike(stroke, {*keycode}, modifiers);
    } else if (borrowed_.isEmpty()) {
        logger.error("The keyboard layout has no keycode to spare; dropping a character");
    } else {
        return false;
    }
    return true;
}

void XKeyboard::strike(const Keystroke& stroke, KeyChord chord, XModifiers modifiers) {
    modifiers.shift = chord.shift || (modifiers.shift && !stroke.isText);
    modifiers.level3 = chord.level3;
    const Handle capsLock = stroke.isText ? keymap_.suspendCapsLock() : Handle();
    const Handle imposed = modifiers_.impose(modifiers);

    // In fast typing, the key that gives this symbol may still be down for the one before.
    const auto holder = std::ranges::find_if(
        heldKeys_, [&](const auto& entry) { return entry.second == chord.keycode; });
    if (holder != heldKeys_.end()) release(holder->first);

    // A borrowed keycode may be given back at any time, so it never stays down.
    const bool isBorrowed = borrowed_.markUsed(chord.keycode);
    if (stroke.action == KeyEvent::Action::down && stroke.key && !isBorrowed) {
        pressWithoutRepeat(chord.keycode);
        heldKeys_[*stroke.key] = chord.keycode;
    } else {
        injectXEvent(x_, XCB_KEY_PRESS, chord.keycode);
        injectXEvent(x_, XCB_KEY_RELEASE, chord.keycode);
    }
}

/// The server's repeats would come without the modifiers of the press, and would run wild whenever
/// the network holds up a release. It decides on them as the key goes down, so the user's setting
/// can be put back at once.
void XKeyboard::pressWithoutRepeat(xcb_keycode_t keycode) const {
    const auto control = x_.ask(xcb_get_keyboard_control, xcb_get_keyboard_control_reply);
    const bool repeats = control && (control->auto_repeats[keycode / 8] >> keycode % 8 & 1) != 0;
    if (repeats) setRepeats(keycode, false);
    injectXEvent(x_, XCB_KEY_PRESS, keycode);
    if (repeats) setRepeats(keycode, true);
}

void XKeyboard::setRepeats(xcb_keycode_t keycode, bool repeats) const {
    const std::array<std::uint32_t, 2> values{
        keycode, repeats ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
    xcb_change_keyboard_control(x_.get(), XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values.data());
}

void XKeyboard::release(VirtualKey key) {
    if (const auto held = heldKeys_.extract(key)) injectXEvent(x_, XCB_KEY_RELEASE, held.mapped());
}

}  // namespace pavo
