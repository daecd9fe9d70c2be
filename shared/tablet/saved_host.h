#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace pavo {

/// A host that a tablet remembers, with its address on each transport.
struct PavoSavedHost {
    std::string name;
    /// The address last used.
    std::string host;
    std::uint16_t port = 0;
    /// A secret, so it is read from JSON but never written to it.
    std::optional<std::string> token;
    std::optional<std::string> securityIdentity;
    /// JSON without one reads as just now.
    WallTime lastConnected = std::chrono::system_clock::now();
    std::optional<std::string> wifiHost;
    std::optional<std::string> tailscaleHost;
    std::optional<std::string> usbHost;

    bool hasSecurityIdentity() const { return securityIdentity && !securityIdentity->empty(); }

    /// The security identity, or else the name with an address.
    std::string id() const;

    /// The transport's own address, or else the last one used if it is of that kind, or else empty.
    std::string effectiveWifiHost() const;
    std::string effectiveTailscaleHost() const;
    std::string effectiveUsbHost() const;

    bool operator==(const PavoSavedHost&) const = default;

    static void fields(auto& self, auto& field) {
        field("name", self.name);
        field("host", self.host);
        field("port", self.port);
        field.readOnly("token", self.token);
        field.lenient("lastConnected", self.lastConnected);
        field.lenient("securityIdentity", self.securityIdentity);
        field.lenient("wifiHost", self.wifiHost);
        field.lenient("tailscaleHost", self.tailscaleHost);
        field.lenient("usbHost", self.usbHost);
    }
};

}  // namespace pavo
