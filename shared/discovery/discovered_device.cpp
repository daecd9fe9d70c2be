#include "shared/discovery/discovered_device.h"

#include "platform/text.h"

namespace pavo {
namespace {

bool namesMobileDevice(const std::string& name) {
    const auto text = lowercased(name);
    return text.find("ipad") != std::string::npos || text.find("iphone") != std::string::npos;
}

}  // namespace

std::optional<std::string> PavoDiscoveredDevice::txtValue(const std::string& key) const {
    const auto entry = txtRecord.find(key);
    if (entry == txtRecord.end()) return std::nullopt;
    return entry->second;
}

std::uint16_t PavoDiscoveredDevice::port() const {
    return parseInteger<std::uint16_t>(txtValue(txtPortKey).value_or("")).value_or(defaultPort);
}

bool PavoDiscoveredDevice::isMobileDevice() const {
    const auto kind = txtValue(txtKindKey);
    return kind ? kind == "iPad" || kind == "iPhone" : namesMobileDevice(name);
}

bool PavoDiscoveredDevice::isMac() const {
    const auto kind = txtValue(txtKindKey);
    return kind ? kind == "Mac" : !namesMobileDevice(name);
}

}  // namespace pavo
