#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/handle.h"
#include "platform/linux/power/bus.h"

namespace pavo {

/// The system's login manager, which decides on sleep.
class Logind {
public:
    /// `onSleep` is called on a thread of this object: with true before the system sleeps, and with
    /// false after it has woken.
    explicit Logind(std::function<void(bool isGoingToSleep)> onSleep);

    /// Takes an inhibitor lock, in logind's words. Empty when it is refused or logind is missing.
    Handle inhibit(const char* what, const char* mode, const std::string& why);

private:
    static int handlePrepareForSleep(sd_bus_message* signal, void* self, sd_bus_error*);

    const std::function<void(bool)> onSleep_;
    bool hasLoggedRefusal_ = false;
    std::optional<BusThread> signals_;
};

}  // namespace pavo
