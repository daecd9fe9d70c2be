#pragma once

#include <functional>
#include <string>

#include "platform/handle.h"

namespace pavo {

enum class PowerHold {
    /// The displays stay lit although the user is idle.
    displayAwake,
    /// The system stays up although the user is idle. It still sleeps when the user says so.
    systemAwake,
    /// The program is doing live work, which the system should neither slow nor cut off unwarned.
    liveActivity,
    /// The program must stay responsive while it waits, but the system may sleep.
    waitingActivity,
};

enum class PowerEvent { systemWillSleep, systemDidWake, screensDidWake };

/// The system's power management. Called on the main thread.
class Power {
public:
    virtual ~Power() = default;

    /// In force while the handle lives, which must not be longer than this object does. The handle
    /// is empty when the system refuses.
    virtual Handle hold(PowerHold hold, const std::string& reason) = 0;

    /// Has the effect of a key press: lights the displays and restarts the idle timers. Returns 0
    /// or the system's error code.
    virtual int declareUserActivity(const std::string& reason) = 0;

    /// Calls `onEvent` on any thread. Dropping the handle waits for a call that is under way.
    virtual Handle subscribe(std::function<void(PowerEvent)> onEvent) = 0;
};

}  // namespace pavo
