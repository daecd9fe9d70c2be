#pragma once

#include <cstdint>
#include <string>

namespace pavo {

/// A device on the USB cable. `udid` tells devices apart; `deviceId` is the daemon's number for
/// this one attachment.
struct PavoUsbDevice {
    std::int64_t deviceId = 0;
    std::string udid;
    std::string name;
    bool isPad = false;

    bool operator==(const PavoUsbDevice&) const = default;
};

}  // namespace pavo
