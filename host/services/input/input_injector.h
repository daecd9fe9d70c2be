#pragma once

#include <optional>
#include <set>

#include "host/services/input/rate_window.h"
#include "host/services/input/virtual_mouse.h"
#include "platform/clock.h"
#include "platform/guarded.h"
#include "platform/permissions.h"
#include "shared/protocol/input_events.h"

namespace pavo {

/// Turns the tablet's touches, pencil strokes and keys into input on one display. It posts nothing
/// without the accessibility permission, cuts floods off, and drops an event with a number that is
/// not finite and a touch once its display is gone; but the release of a button or key that it
/// holds down always passes. Thread-safe.
class PavoInputInjector {
public:
    static constexpr int maxTouchEventsPerSecond = 480;
    static constexpr int maxKeysPerSecond = 100;

    PavoInputInjector(DisplayId targetDisplayId, InputSink& sink, const Pointer& pointer,
                      const DisplayLayout& displays, const Permissions& permissions,
                      const Clock& clock);
    ~PavoInputInjector() { close(); }

    DisplayId targetDisplayId() const;
    void setTargetDisplayId(DisplayId display);

    void injectTouch(const PavoTouchEvent& touch);
    void injectPencil(const PavoPencilEvent& pencil);
    void injectKey(const PavoKeyEvent& key);

    /// Lets go of all that it holds down and stops typing, for good: once this has returned, no
    /// call posts anything, not even one that was under way.
    void close();

private:
    /// Events are posted under its lock, so that none can slip in behind `close`.
    struct State {
        VirtualMouse mouse;
        std::set<VirtualKey> heldKeys;
        RateWindow touchWindow{maxTouchEventsPerSecond};
        RateWindow keyWindow{maxKeysPerSecond};
        std::optional<Instant> lastWarningTime;
        bool isClosed = false;
    };

    template <class Event>
    void injectPointing(const Event& event);
    void pressOrRelease(State& state, const KeyEvent& event);
    void typeText(State& state, const PavoKeyEvent& key);

    bool isTrusted() const;
    bool allowTouchEvent(State& state) const;
    bool allowKeyEvent(State& state) const;
    void warnAccessibilityNotGranted(State& state) const;

    InputSink& sink_;
    const Permissions& permissions_;
    const Clock& clock_;
    Guarded<State> state_;
};

}  // namespace pavo
