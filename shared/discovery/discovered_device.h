#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bonjour.h"

namespace pavo {

/// A host or a tablet found on the local network, and the vocabulary of its TXT record. Anyone on
/// that network can write such a record, so it proves nothing.
struct PavoDiscoveredDevice {
    static constexpr auto serviceType = "_pavoline._tcp";
    static constexpr std::uint16_t defaultPort = 9339;

    static constexpr auto txtKindKey = "kind";
    static constexpr auto txtWifiIPKey = "wifiIP";
    static constexpr auto txtTailscaleIPKey = "tailscaleIP";
    static constexpr auto txtUsbIPKey = "usbIP";
    static constexpr auto txtPortKey = "port";
    static constexpr auto txtDeviceIdKey = "deviceId";
    static constexpr auto txtModelKey = "model";

    std::string name;
    Endpoint endpoint;
    TxtRecord txtRecord;

    std::optional<std::string> txtValue(const std::string& key) const;
    std::optional<std::string> deviceId() const { return txtValue(txtDeviceIdKey); }
    std::optional<std::string> wifiIP() const { return txtValue(txtWifiIPKey); }
    std::optional<std::string> tailscaleIP() const { return txtValue(txtTailscaleIPKey); }
    std::optional<std::string> usbIP() const { return txtValue(txtUsbIPKey); }

    /// The record's port, or the default one when it has none that can be read.
    std::uint16_t port() const;

    /// Both go by the record's kind, and by the name when it has none.
    bool isMobileDevice() const;
    bool isMac() const;

    bool operator==(const PavoDiscoveredDevice&) const = default;
};

}  // namespace pavo
