#pragma once

#include "shared/protocol/enum_table.h"

namespace pavo {

/// What carries a link.
enum class PavoTransportType { usb, wifi, tailscale, vpn };

struct TransportTypeRow {
    std::string_view rawValue, shortName, symbolName, displayName, detailedName,
        securityDescription;
};

constexpr auto tableOf(PavoTransportType) {
    return std::to_array<TransportTypeRow>({
        {"USB", "USB Cable", "cable.connector", "USB (Lightning / USB-C Direct)",
         "Direct Cable (Lightning / USB-C Direct)", "TLS 1.2 Encrypted over USB"},
        {"Wi-Fi", "Local Wi-Fi", "wifi", "Local Wi-Fi (LAN)", "Local Wireless Wi-Fi (LAN Network)",
         "TLS 1.2 Encrypted and Paired"},
        {"Tailscale", "Tailscale VPN", "shield.lefthalf.filled", "Tailscale (WireGuard P2P)",
         "Tailscale P2P (WireGuard Kernel Encrypted)", "TLS 1.2 over Tailscale"},
        {"VPN", "VPN / Remote IP", "network", "Remote VPN / Manual IP", "Remote VPN / Manual IP",
         "TLS 1.2 Encrypted"},
    });
}

}  // namespace pavo
