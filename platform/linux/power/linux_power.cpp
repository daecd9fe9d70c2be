#include "platform/linux/power/linux_power.h"

#include <cerrno>

#include "platform/linux/power/desktop_power_manager.h"

namespace pavo {

LinuxPower::LinuxPower()
    : logind_([this](bool isGoingToSleep) {
          subscribers_.notify(isGoingToSleep ? PowerEvent::systemWillSleep
                                             : PowerEvent::systemDidWake);
      }),
      screenSaver_([this] { subscribers_.notify(PowerEvent::screensDidWake); }) {}

Handle LinuxPower::hold(PowerHold hold, const std::string& reason) {
    switch (hold) {
        case PowerHold::displayAwake: return screenSaver_.suspend(reason);
        // logind suspends an idle machine only if told to; desktops such as KDE Plasma and Xfce do
        // it themselves. GNOME's idle suspend waits for the screen saver's inhibition.
        case PowerHold::systemAwake:
            return combined(logind_.inhibit("idle", "block", reason),
                            inhibitDesktopSuspend(reason));
        // Sleep then waits, for a few seconds at most, until the work has been wound down.
        case PowerHold::liveActivity: return logind_.inhibit("sleep", "delay", reason);
        case PowerHold::waitingActivity: break;
    }
    // Linux does not slow a process down for being idle, so there is nothing to hold off.
    return Handle([] {});
}

int LinuxPower::declareUserActivity(const std::string& /*reason*/) {
    return screenSaver_.reset() ? 0 : EIO;
}

Handle LinuxPower::subscribe(std::function<void(PowerEvent)> onEvent) {
    return subscribers_.add(std::move(onEvent));
}

}  // namespace pavo
