#include "platform/linux/host_name/system_host_name.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/utsname.h>

#include "platform/linux/power/bus.h"

namespace pavo {
namespace {

constexpr BusObject hostnamed{"org.freedesktop.hostname1", "/org/freedesktop/hostname1",
                              "org.freedesktop.hostname1"};

std::optional<std::string> withoutDomain(std::string_view name) {
    constexpr std::string_view unset = "(none)";
    name = name.substr(0, name.find('.'));
    if (name.empty() || name == unset) return std::nullopt;
    return std::string(name);
}

/// Nothing when the service is missing or has no such name.
std::optional<std::string> hostnamedName(const Bus& bus, const char* property) {
    if (!bus) return std::nullopt;
    char* value = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int result = sd_bus_get_property_string(bus.get(), hostnamed.service, hostnamed.path,
                                                  hostnamed.interface, property, &error, &value);
    sd_bus_error_free(&error);
    const std::unique_ptr<char, decltype(&std::free)> owned(value, std::free);
    if (result < 0 || value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<std::string> kernelHostName() {
    utsname system{};
    if (uname(&system) != 0) return std::nullopt;
    return withoutDomain(system.nodename);
}

}  // namespace

std::optional<std::string> SystemHostName::read() const {
    const Bus bus = openSystemBus();
    if (auto pretty = hostnamedName(bus, "PrettyHostname")) return pretty;
    if (const auto name = hostnamedName(bus, "StaticHostname")) {
        if (auto bare = withoutDomain(*name)) return bare;
    }
    return kernelHostName();
}

}  // namespace pavo
