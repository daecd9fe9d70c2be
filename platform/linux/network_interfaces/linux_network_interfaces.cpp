#include "platform/linux/network_interfaces/linux_network_interfaces.h"

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/linux/file_descriptor.h"

namespace pavo {
namespace {

enum class Kind { wifi, otherRadio, tunnel, cable, stackedOnCable, software };

std::string dotted(const sockaddr_in& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    inet_ntop(AF_INET, &address.sin_addr, text.data(), text.size());
    return text.data();
}

const sockaddr_in* usableAddress(const ifaddrs& entry) {
    const auto state = entry.ifa_flags & (IFF_UP | IFF_RUNNING | IFF_LOOPBACK);
    if (state != (IFF_UP | IFF_RUNNING)) return nullptr;
    if (entry.ifa_addr == nullptr || entry.ifa_addr->sa_family != AF_INET) return nullptr;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
    return address->sin_addr.s_addr == htonl(INADDR_ANY) ? nullptr : address;
}

/// An address may carry a label of its own, such as "eth0:avahi".
std::string interfaceName(const ifaddrs& entry) {
    const std::string label = entry.ifa_name;
    return label.substr(0, label.find(':'));
}

std::string deviceType(const std::filesystem::path& folder) {
    constexpr std::string_view key = "DEVTYPE=";
    std::ifstream properties(folder / "uevent");
    for (std::string line; std::getline(properties, line);) {
        if (line.starts_with(key)) return line.substr(key.size());
    }
    return {};
}

Kind kindOf(const ifaddrs& entry, const std::filesystem::path& folder) {
    const auto has = [&](const char* name) { return access((folder / name).c_str(), F_OK) == 0; };
    const auto type = deviceType(folder);
    if (type == "wlan" || has("wireless")) return Kind::wifi;
    if (type == "wwan" || type == "bluetooth") return Kind::otherRadio;
    if ((entry.ifa_flags & IFF_POINTOPOINT) != 0 || has("tun_flags")) return Kind::tunnel;
    if (type == "vlan" || type == "bond") return Kind::stackedOnCable;
    return has("device") ? Kind::cable : Kind::software;
}

/// The interfaces that have a default route, by its metric.
std::multimap<long, std::string> defaultRoutes() {
    std::multimap<long, std::string> routes;
    std::ifstream table("/proc/net/route");
    for (std::string line; std::getline(table, line);) {
        std::string interface, skipped, mask;
        long metric = 0;
        std::istringstream(line) >> interface >> skipped >> skipped >> skipped >> skipped >>
            skipped >> metric >> mask;
        if (mask == "00000000") routes.emplace(metric, interface);
    }
    return routes;
}

InterfaceRole roleOf(Kind kind) {
    switch (kind) {
        case Kind::wifi: return InterfaceRole::wireless;
        case Kind::tunnel: return InterfaceRole::tunnel;
        case Kind::software: return InterfaceRole::containerBridge;
        default: return InterfaceRole::other;
    }
}

/// A bridge or a container's own link counts too: with the default route, it is the way out.
void markPrimaryWired(std::vector<InterfaceAddress>& addresses) {
    for (const auto& [metric, interface] : defaultRoutes()) {
        bool isMarked = false;
        for (auto& entry : addresses) {
            const bool isWired =
                entry.role != InterfaceRole::wireless && entry.role != InterfaceRole::tunnel;
            if (entry.interface != interface || !isWired) continue;
            entry.role = InterfaceRole::primaryWired;
            isMarked = true;
        }
        if (isMarked) return;
    }
}

}  // namespace

std::vector<InterfaceAddress> LinuxNetworkInterfaces::addresses() const {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(first, freeifaddrs);

    std::vector<InterfaceAddress> addresses;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        const auto* address = usableAddress(*entry);
        if (address == nullptr) continue;
        const auto name = interfaceName(*entry);
        const auto kind = kindOf(*entry, sysfsFolder_ / name);
        addresses.push_back({name, dotted(*address), roleOf(kind), kind == Kind::cable});
    }
    markPrimaryWired(addresses);
    return addresses;
}

std::optional<std::string> LinuxNetworkInterfaces::localAddressToward(
    const std::string& address) const {
    constexpr std::uint16_t discardPort = 9;
    sockaddr_in peer{.sin_family = AF_INET, .sin_port = htons(discardPort)};
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return std::nullopt;

    // Connecting a datagram socket only makes the kernel choose a route.
    const FileDescriptor probe(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (connect(probe.get(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 ||
        getsockname(probe.get(), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return std::nullopt;
    }
    return dotted(local);
}

}  // namespace pavo
