/*
 * Takes and releases the holds that keep the machine awake, and passes its power events on. A hold
 * lives in a handle: `setHold` fills the handle to take it and resets it to let go. Events go the
 * other way, from the subscription through the main scheduler to `announce`, which logs them and
 * calls back.
 */
#include "host/services/power/power_manager.h"

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoScreenManager"};

constexpr auto awakeReason = "Pavoline active display stream";
constexpr auto streamingReason = "Pavoline live display streaming";
constexpr auto headlessReason = "Pavoline headless host listening";

}  // namespace

PavoPowerManager::PavoPowerManager(Power& power, Scheduler& main) : power_(power) {
    subscription_ = power.subscribe([this, &main](PowerEvent event) {
        // Guarded because the posted call may come up after this object is gone.
        main.post(lifetime_.guard([this, event] { announce(event); }));
    });
}

void PavoPowerManager::setStreaming(bool active) {
    // The three holds are independent, so one that is refused does not stop the others.
    setHold(displayAwake_, active, PowerHold::displayAwake, awakeReason);
    setHold(systemAwake_, active, PowerHold::systemAwake, awakeReason);
    setHold(streamingActivity_, active, PowerHold::liveActivity, streamingReason);
}

void PavoPowerManager::setHeadlessActivity(bool active) {
    setHold(headlessActivity_, active, PowerHold::waitingActivity, headlessReason);
}

void PavoPowerManager::declareUserActivity(const std::string& reason) {
    if (const int error = power_.declareUserActivity(reason); error != 0) {
        logger.error("IOPMAssertionDeclareUserActivity failed: {}", error);
    }
}

void PavoPowerManager::setHold(Handle& handle, bool active, PowerHold hold,
                               const std::string& reason) {
    if (!active) {
        handle.reset();
    } else if (!handle) {
        // Reached only with an empty handle, so repeated calls take no second hold.
        handle = power_.hold(hold, reason);
    }
}

void PavoPowerManager::announce(PowerEvent event) const {
    switch (event) {
        case PowerEvent::systemWillSleep: logger.notice("System will sleep"); break;
        case PowerEvent::systemDidWake: logger.notice("System did wake"); break;
        case PowerEvent::screensDidWake: logger.notice("Screens did wake"); break;
    }
    // Both kinds of waking share a callback, which may therefore run twice in a row.
    const auto& callback =
        event == PowerEvent::systemWillSleep ? onSystemWillSleep : onSystemDidWake;
    if (callback) callback();
}

}  // namespace pavo
