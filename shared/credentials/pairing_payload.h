#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "shared/connection/tls_credential.h"
#include "shared/discovery/discovered_device.h"

namespace pavo {

/// What the pairing QR code says: all that a tablet needs to reach the host and to be trusted.
struct PavoPairingPayload {
    std::int64_t version = 2;
    std::string name;
    std::string deviceId;
    std::optional<std::string> wifiIP;
    std::optional<std::string> tailscaleIP;
    std::optional<std::string> usbIP;
    std::uint16_t port = PavoDiscoveredDevice::defaultPort;
    std::optional<std::string> pairingToken;
    std::optional<PavoTLSCredential> transportCredential;
    WallTime timestamp{};

    std::optional<std::string> jsonString() const;
    static std::optional<PavoPairingPayload> fromJSONString(std::string_view text);

    /// A payload is fresh for as long as its token, and from a minute early, as clocks differ.
    bool isExpired(WallTime now) const;

    bool operator==(const PavoPairingPayload&) const = default;

    static void fields(auto& self, auto& field) {
        field("version", self.version);
        field("name", self.name);
        field("deviceId", self.deviceId);
        field.lenient("wifiIP", self.wifiIP);
        field.lenient("tailscaleIP", self.tailscaleIP);
        field.lenient("usbIP", self.usbIP);
        field.lenient("port", self.port);
        field.lenient("pairingToken", self.pairingToken);
        field.lenient("transportCredential", self.transportCredential);
        field("timestamp", self.timestamp);
    }
};

}  // namespace pavo
