#include "shared/discovery/network_info.h"

#include <algorithm>
#include <vector>

#include "shared/discovery/host_address.h"

namespace pavo {
namespace {

using Addresses = std::vector<InterfaceAddress>;

/// The address of the best interface that has an ordinary one.
std::optional<std::string> lanAddress(const Addresses& addresses) {
    using enum InterfaceRole;
    for (const auto role : {wireless, primaryWired, other, containerBridge}) {
        std::vector<std::string> candidates;
        for (const auto& entry : addresses) {
            const bool isOrdinary =
                !isTailscaleAddress(entry.address) && !isLinkLocal(entry.address);
            if (entry.role == role && isOrdinary) candidates.push_back(entry.address);
        }
        if (!candidates.empty()) return role == wireless ? candidates.back() : candidates.front();
    }
    return std::nullopt;
}

/// Container links and tunnels are often given link-local addresses, and never lead to a tablet.
bool isUsbAddress(const InterfaceAddress& entry) {
    return isLinkLocal(entry.address) && entry.role != InterfaceRole::containerBridge &&
           entry.role != InterfaceRole::tunnel;
}

/// The interfaces whose last address is link-local, each with that address.
Addresses linkLocalInterfaces(const Addresses& addresses) {
    std::map<std::string, InterfaceAddress> lastByInterface;
    for (const auto& entry : addresses) lastByInterface[entry.interface] = entry;

    Addresses found;
    for (const auto& [name, entry] : lastByInterface) {
        if (isLinkLocal(entry.address)) found.push_back(entry);
    }
    return found;
}

const InterfaceAddress* find(const Addresses& addresses, std::string InterfaceAddress::*field,
                             const std::optional<std::string>& value) {
    const auto entry = value ? std::ranges::find(addresses, *value, field) : addresses.end();
    return entry == addresses.end() ? nullptr : &*entry;
}

}  // namespace

PavoNetworkInfo PavoNetworkInfo::current(const NetworkInterfaces& interfaces) {
    const auto addresses = interfaces.addresses();
    PavoNetworkInfo info{.wifiIP = lanAddress(addresses)};
    for (const auto& entry : addresses) {
        info.allIPv4[entry.interface] = entry.address;
        if (!info.tailscaleIP && isTailscaleAddress(entry.address)) {
            info.tailscaleIP = entry.address;
        }
        if (!info.usbIP && isUsbAddress(entry)) info.usbIP = entry.address;
    }
    return info;
}

bool canDialOverUsbLinkLocal(const NetworkInterfaces& interfaces, std::string_view address) {
    if (!isLinkLocal(address)) return true;
    const auto zone = normalizedHost(address).zone;
    const auto links = linkLocalInterfaces(interfaces.addresses());

    if (const auto* named = find(links, &InterfaceAddress::interface, zone)) return named->isCable;
    // Such a dial is bound to the cable, wherever the system's own route leads.
    return std::ranges::any_of(links, &InterfaceAddress::isCable);
}

bool isUsbLinkLocalPeer(const NetworkInterfaces& interfaces, std::string_view address) {
    if (!isLinkLocal(address)) return false;
    const auto [host, zone] = normalizedHost(address);
    const auto addresses = interfaces.addresses();
    const bool isThisComputer = find(addresses, &InterfaceAddress::address, host) != nullptr;
    if (isThisComputer) return false;

    const auto links = linkLocalInterfaces(addresses);
    const auto* link =
        zone ? find(links, &InterfaceAddress::interface, zone)
             : find(links, &InterfaceAddress::address, interfaces.localAddressToward(host));
    return link != nullptr && link->isCable;
}

}  // namespace pavo
