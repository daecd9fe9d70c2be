#pragma once

#include <deque>
#include <map>
#include <optional>
#include <span>

#include "platform/linux/input/borrowed_keys.h"
#include "platform/linux/input/keystroke.h"
#include "platform/linux/input/modifier_keys.h"

namespace pavo {

/// Presses the keys that give each keystroke's symbol on the present layout. A short run goes out
/// at once and a long one a slice at a time, so that applications keep up. It leaves no key down
/// when it goes. Used on `queue` alone.
class XKeyboard {
public:
    XKeyboard(const XConnection& x, XKeymap& keymap, ModifierKeys& modifiers, Scheduler& queue,
              const Clock& clock)
        : x_(x),
          keymap_(keymap),
          modifiers_(modifiers),
          queue_(queue),
          clock_(clock),
          borrowed_(x, keymap, queue, clock) {}
    ~XKeyboard();

    void type(std::span<const Keystroke> strokes);
    void cancelTyping();

private:
    void typeSlice();
    /// False when the stroke has to wait for a keycode.
    bool perform(const Keystroke& stroke);
    void strike(const Keystroke& stroke, KeyChord chord, XModifiers modifiers);
    void pressWithoutRepeat(xcb_keycode_t keycode) const;
    void setRepeats(xcb_keycode_t keycode, bool repeats) const;
    void release(VirtualKey key);

    const XConnection& x_;
    XKeymap& keymap_;
    ModifierKeys& modifiers_;
    Scheduler& queue_;
    const Clock& clock_;
    BorrowedKeys borrowed_;
    std::optional<Instant> lastOverflowWarning_;
    std::map<VirtualKey, xcb_keycode_t> heldKeys_;
    std::deque<Keystroke> backlog_;
    Handle nextSlice_;
};

}  // namespace pavo
