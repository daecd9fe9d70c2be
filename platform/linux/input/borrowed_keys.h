#pragma once

#include <map>
#include <optional>

#include "platform/linux/input/x_keymap.h"
#include "platform/scheduler.h"

namespace pavo {

/// Lends unused keycodes to symbols that the layout lacks. A client looks a key up only when it
/// gets round to the event, so a keycode keeps its symbol for a while after its last use; then it
/// is given back, which leaves the layout as it was. Used on `queue` alone.
class BorrowedKeys {
public:
    /// How long a keycode must have rested before it serves another symbol.
    static constexpr Duration reuseDelay = 1s;
    /// How long it must have rested before it is given back.
    static constexpr Duration returnDelay = 5s;

    BorrowedKeys(const XConnection& x, XKeymap& keymap, Scheduler& queue, const Clock& clock)
        : x_(x), keymap_(keymap), queue_(queue), clock_(clock) {}

    /// Gives all back, after a moment's wait if one has only just been used.
    ~BorrowedKeys();

    /// Nothing while no keycode is free. The keymap must be fresh.
    std::optional<xcb_keycode_t> borrow(xkb_keysym_t symbol);

    /// Starts the keycode's rest anew. False when it is not a borrowed one.
    bool markUsed(xcb_keycode_t keycode);

    bool isEmpty() const { return loans_.empty(); }

private:
    struct Loan {
        xkb_keysym_t symbol;
        Instant lastUse;
    };

    std::optional<xcb_keycode_t> freeKeycode() const;
    void giveBack(Duration minimumRest);
    void forgetOverwritten();
    void assign(xcb_keycode_t keycode, xkb_keysym_t symbol) const;

    const XConnection& x_;
    XKeymap& keymap_;
    Scheduler& queue_;
    const Clock& clock_;
    std::map<xcb_keycode_t, Loan> loans_;
    Handle returnTimer_;
};

}  // namespace pavo
