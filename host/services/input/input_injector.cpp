/*
 * Gates remote input before it reaches the sink. Touches and pencil strokes share one path and one
 * rate window and go to the virtual mouse; keys have a window of their own and become either a
 * press or release of a mapped key or typed text. The state sits behind one lock that each call
 * holds until it has posted. What is held down is tracked there, so that a release can pass the
 * gates and closing can undo it.
 */
#include "host/services/input/input_injector.h"

#include <cmath>
#include <utility>

#include "host/services/input/key_mapping.h"
#include "host/services/input/modifier_flags.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoInputInjector"};
constexpr auto warningInterval = 5s;

bool areFinite(auto... values) {
    return (std::isfinite(values) && ...);
}

bool isFinite(const PavoTouchEvent& touch) {
    return areFinite(touch.x, touch.y);
}

bool isFinite(const PavoPencilEvent& pencil) {
    return areFinite(pencil.x, pencil.y, pencil.pressure, pencil.azimuth, pencil.altitude,
                     pencil.rollAngle);
}

}  // namespace

// The sink has to outlive the injector, whose destructor still posts releases to it.
PavoInputInjector::PavoInputInjector(DisplayId targetDisplayId, InputSink& sink,
                                     const Pointer& pointer, const DisplayLayout& displays,
                                     const Permissions& permissions, const Clock& clock)
    : sink_(sink),
      permissions_(permissions),
      clock_(clock),
      state_(State{.mouse{targetDisplayId, sink, pointer, displays, clock}}) {}

DisplayId PavoInputInjector::targetDisplayId() const {
    return state_.lock()->mouse.display();
}

void PavoInputInjector::setTargetDisplayId(DisplayId display) {
    state_.lock()->mouse.setDisplay(display);
}

void PavoInputInjector::injectTouch(const PavoTouchEvent& touch) {
    injectPointing(touch);
}

void PavoInputInjector::injectPencil(const PavoPencilEvent& pencil) {
    injectPointing(pencil);
}

void PavoInputInjector::injectKey(const PavoKeyEvent& key) {
    const auto state = state_.lock();
    if (state->isClosed) return;

    const bool isKeyCodeEvent = key.keyCode && key.isKeyDown.has_value();
    if (const auto virtualKey =
            isKeyCodeEvent ? hidUsageToVirtualKey(*key.keyCode) : std::nullopt) {
        pressOrRelease(*state, keyEventFor(*virtualKey, key));
    } else if (allowKeyEvent(*state) && key.isKeyDown != false) {
        typeText(*state, key);
    }
}

void PavoInputInjector::close() {
    const auto state = state_.lock();
    if (std::exchange(state->isClosed, true)) return;

    sink_.cancelTyping();
    state->mouse.releaseButton();
    // A key left in the set would stay pressed on the host, as no later up gets past `isClosed`.
    for (const VirtualKey key : state->heldKeys) {
        sink_.post({{KeyEvent{.action = KeyEvent::Action::up, .key = key}}});
    }
}

template <class Event>
void PavoInputInjector::injectPointing(const Event& event) {
    const auto state = state_.lock();
    if (state->isClosed) return;

    // Read before anything is applied, while the button still shows whether this event has
    // something to let go of.
    const bool isRelease = endsDrag(event.phase) && state->mouse.isButtonDown();
    // The window is asked first, so a release is counted too, though a refusal does not stop it.
    const bool isAllowed = allowTouchEvent(*state) || isRelease;
    if (isAllowed && isFinite(event) && state->mouse.hasDisplay()) {
        state->mouse.apply(event);
    } else if (isRelease) {
        state->mouse.releaseButton();
    }
}

void PavoInputInjector::pressOrRelease(State& state, const KeyEvent& event) {
    const bool isDown = event.action == KeyEvent::Action::down;
    // An up counts as a release only if its down was posted. One whose down was refused is an
    // ordinary event and can be refused as well.
    const bool isRelease = !isDown && state.heldKeys.erase(*event.key) > 0;
    if (!allowKeyEvent(state) && !isRelease) return;

    if (isDown) state.heldKeys.insert(*event.key);
    sink_.post({&event, 1});
}

// The second place is one for the whole text, however many characters it has. If it is refused,
// nothing is typed.
void PavoInputInjector::typeText(State& state, const PavoKeyEvent& key) {
    // Typed text is a down and an up, and so takes a second place in the window.
    if (allowKeyEvent(state)) sink_.post(tapsFor(key.text, modifiersOf(key.modifierFlags)));
}

bool PavoInputInjector::isTrusted() const {
    return permissions_.isGranted(Permission::accessibility);
}

bool PavoInputInjector::allowTouchEvent(State& state) const {
    if (isTrusted()) return state.touchWindow.admit(clock_.now());
    warnAccessibilityNotGranted(state);
    return false;
}

bool PavoInputInjector::allowKeyEvent(State& state) const {
    return isTrusted() && state.keyWindow.admit(clock_.now());
}

void PavoInputInjector::warnAccessibilityNotGranted(State& state) const {
    const Instant now = clock_.now();
    // Without this, a single drag would log an error for each of its events.
    if (state.lastWarningTime && now - *state.lastWarningTime <= warningInterval) return;
    state.lastWarningTime = now;
    logger.error(
        "⚠️ Touch event ignored: Accessibility permission is NOT granted on macOS. Open System "
        "Settings -> Privacy & Security -> Accessibility to enable Pavoline.");
}

}  // namespace pavo
