#pragma once

#include <functional>
#include <string>

#include "platform/lifetime.h"
#include "platform/power.h"
#include "platform/scheduler.h"

namespace pavo {

/// Keeps the machine awake while it serves a tablet, and tells of its sleeping and waking. Used,
/// and calls back, on the main thread.
class PavoPowerManager {
public:
    PavoPowerManager(Power& power, Scheduler& main);

    /// What the system refuses is asked for again by the next call with `true`.
    void setStreaming(bool active);

    void setHeadlessActivity(bool active);
    void declareUserActivity(const std::string& reason);

    std::function<void()> onSystemWillSleep;

    /// Also called when only the screens wake.
    std::function<void()> onSystemDidWake;

private:
    void setHold(Handle& handle, bool active, PowerHold hold, const std::string& reason);
    void announce(PowerEvent event) const;

    Power& power_;
    Handle displayAwake_;
    Handle systemAwake_;
    Handle streamingActivity_;
    Handle headlessActivity_;
    Lifetime lifetime_;
    Handle subscription_;
};

}  // namespace pavo
