#include "platform/linux/input/borrowed_keys.h"

#include <algorithm>
#include <array>
#include <thread>

namespace pavo {
namespace {

constexpr auto returnCheckInterval = 500ms;
/// What a client is granted when the program ends.
constexpr auto shortestRest = 200ms;

}  // namespace

BorrowedKeys::~BorrowedKeys() {
    const bool isInUse = std::ranges::any_of(loans_, [&](const auto& entry) {
        return clock_.now() - entry.second.lastUse < shortestRest;
    });
    if (isInUse) std::this_thread::sleep_for(shortestRest);
    giveBack(Duration::zero());
}

std::optional<xcb_keycode_t> BorrowedKeys::borrow(xkb_keysym_t symbol) {
    forgetOverwritten();
    const auto keycode = freeKeycode();
    if (!keycode) return std::nullopt;

    assign(*keycode, symbol);
    loans_[*keycode] = {symbol, clock_.now()};
    if (!returnTimer_) {
        returnTimer_ = queue_.every(returnCheckInterval, [this] { giveBack(returnDelay); });
    }
    return keycode;
}

bool BorrowedKeys::markUsed(xcb_keycode_t keycode) {
    const auto loan = loans_.find(keycode);
    if (loan == loans_.end()) return false;
    loan->second.lastUse = clock_.now();
    return true;
}

std::optional<xcb_keycode_t> BorrowedKeys::freeKeycode() const {
    if (const auto unused = keymap_.unusedKeycodes(); !unused.empty()) return unused.back();

    const auto oldest = std::ranges::min_element(
        loans_, {}, [](const auto& entry) { return entry.second.lastUse; });
    if (oldest == loans_.end() || clock_.now() - oldest->second.lastUse < reuseDelay) {
        return std::nullopt;
    }
    return oldest->first;
}

void BorrowedKeys::giveBack(Duration minimumRest) {
    keymap_.refresh();
    forgetOverwritten();
    std::erase_if(loans_, [&](const auto& entry) {
        const bool hasRested = clock_.now() - entry.second.lastUse >= minimumRest;
        if (hasRested) assign(entry.first, XKB_KEY_NoSymbol);
        return hasRested;
    });
    x_.flush();
    if (loans_.empty()) returnTimer_.reset();
}

/// A layout that the user has loaded meanwhile may have a use of its own for the keycode.
void BorrowedKeys::forgetOverwritten() {
    std::erase_if(loans_, [&](const auto& entry) {
        return keymap_.symbolOn(entry.first) != entry.second.symbol;
    });
}

void BorrowedKeys::assign(xcb_keycode_t keycode, xkb_keysym_t symbol) const {
    // Given a letter once, the server would put its two cases on the two levels.
    const std::array<xcb_keysym_t, 2> levels{symbol, symbol};
    xcb_change_keyboard_mapping(x_.get(), 1, keycode, levels.size(), levels.data());
}

}  // namespace pavo
