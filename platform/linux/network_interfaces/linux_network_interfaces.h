#pragma once

#include <filesystem>
#include <utility>

#include "platform/network_interfaces.h"

namespace pavo {

/// Tells interfaces apart by what the kernel says they are, never by their names.
class LinuxNetworkInterfaces final : public NetworkInterfaces {
public:
    explicit LinuxNetworkInterfaces(std::filesystem::path sysfsFolder = "/sys/class/net")
        : sysfsFolder_(std::move(sysfsFolder)) {}

    std::vector<InterfaceAddress> addresses() const override;
    std::optional<std::string> localAddressToward(const std::string& address) const override;

private:
    std::filesystem::path sysfsFolder_;
};

}  // namespace pavo
