#pragma once

#include "platform/linux/power/logind.h"
#include "platform/linux/power/screen_saver.h"
#include "platform/power.h"
#include "platform/subscribers.h"

namespace pavo {

/// Power management by logind and the desktop's power manager for the system, and by the screen
/// saver for the displays.
class LinuxPower final : public Power {
public:
    /// Throws `std::runtime_error` when there is no X display.
    LinuxPower();

    Handle hold(PowerHold hold, const std::string& reason) override;
    int declareUserActivity(const std::string& reason) override;
    Handle subscribe(std::function<void(PowerEvent)> onEvent) override;

private:
    Subscribers<PowerEvent> subscribers_;
    Logind logind_;
    ScreenSaver screenSaver_;
};

}  // namespace pavo
