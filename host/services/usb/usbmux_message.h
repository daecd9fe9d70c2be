#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/stream_sockets.h"

namespace pavo {

struct UsbmuxProperties {
    std::string serialNumber;
    std::optional<std::int64_t> productId;
    std::optional<std::string> deviceClass;
};

/// What we use of a message from usbmuxd. A value of the wrong type counts as absent.
struct UsbmuxMessage {
    std::optional<std::string> type;
    std::optional<std::int64_t> deviceId;

    /// The result of a request; 0 is success.
    std::optional<std::int64_t> number;

    /// Absent too when they lack the serial number.
    std::optional<UsbmuxProperties> properties;

    /// The answer to a request for the list: the serial number of each device, by its id.
    std::optional<std::map<std::int64_t, std::string>> deviceList;
};

// All tell whether the whole request went out.
bool sendUsbmuxListen(StreamSocket& daemon);
bool sendUsbmuxListDevices(StreamSocket& daemon);
bool sendUsbmuxConnect(StreamSocket& daemon, std::int64_t deviceId, std::uint16_t port);

/// Reads one frame and not a byte more. After a failure the connection is of no further use.
std::optional<UsbmuxMessage> readUsbmuxMessage(StreamSocket& daemon);

}  // namespace pavo
