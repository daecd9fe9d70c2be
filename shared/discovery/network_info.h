#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/network_interfaces.h"

namespace pavo {

/// This computer's IPv4 addresses at one moment, by the kind of link they serve.
struct PavoNetworkInfo {
    /// The address to advertise on the local network, which may well be a wired one.
    std::optional<std::string> wifiIP;
    std::optional<std::string> tailscaleIP;
    std::optional<std::string> usbIP;

    /// Each interface's last address, by the interface's name.
    std::map<std::string, std::string> allIPv4;

    static PavoNetworkInfo current(const NetworkInterfaces& interfaces);

    bool hasUsbAddress() const { return usbIP.has_value(); }
    bool operator==(const PavoNetworkInfo&) const = default;
};

// A USB peer is trusted without a token, so for these two only a cable will do.

/// Whether a tablet's address may be dialled as a USB link. Restrains link-local addresses only.
bool canDialOverUsbLinkLocal(const NetworkInterfaces& interfaces, std::string_view address);

/// Whether the peer of an incoming connection came over the USB link.
bool isUsbLinkLocalPeer(const NetworkInterfaces& interfaces, std::string_view address);

}  // namespace pavo
