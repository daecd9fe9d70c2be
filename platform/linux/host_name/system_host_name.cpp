#include "platform/linux/host_name/system_host_name.h"

#include <string_view>

#include <sys/utsname.h>

namespace pavo {
namespace {

constexpr auto hostnamedInterface = "org.freedesktop.hostname1";
constexpr BusObject hostnamedProperties{"org.freedesktop.hostname1", "/org/freedesktop/hostname1",
                                        "org.freedesktop.DBus.Properties"};

constexpr auto namesChanged =
    "type='signal',sender='org.freedesktop.hostname1',path='/org/freedesktop/hostname1',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.freedesktop.hostname1'";

std::optional<std::string> withoutDomain(std::string_view name) {
    constexpr std::string_view unset = "(none)";
    name = name.substr(0, name.find('.'));
    if (name.empty() || name == unset) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> kernelHostName() {
    utsname system{};
    if (uname(&system) != 0) return std::nullopt;
    return withoutDomain(system.nodename);
}

/// Reads the value of a property, which is skipped unless it is a text.
std::optional<std::string> textOf(sd_bus_message* entry) {
    if (sd_bus_message_enter_container(entry, 'v', "s") <= 0) {
        sd_bus_message_skip(entry, "v");
        return std::nullopt;
    }
    const char* text = nullptr;
    sd_bus_message_read(entry, "s", &text);
    sd_bus_message_exit_container(entry);
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

SystemHostName::SystemHostName() {
    auto bus = openSystemBus();
    if (!bus) return;
    // Listening before asking, so that no change falls between the two.
    const bool hearsChanges =
        sd_bus_add_match(bus.get(), nullptr, namesChanged, handleNamesChanged, this) >= 0;
    keepNames(call(bus, hostnamedProperties, "GetAll", "s", hostnamedInterface).get());
    if (hearsChanges) changes_.emplace(std::move(bus), "app.pavoline.hostname");
}

std::optional<std::string> SystemHostName::read() const {
    const auto names = names_.copy();
    if (!names.pretty.empty()) return names.pretty;
    if (auto bare = withoutDomain(names.staticName)) return bare;
    return kernelHostName();
}

int SystemHostName::handleNamesChanged(sd_bus_message* signal, void* self, sd_bus_error*) {
    // The signal may carry the new values or only their names, so the names are asked for.
    sd_bus_call_method_async(sd_bus_message_get_bus(signal), nullptr, hostnamedProperties.service,
                             hostnamedProperties.path, hostnamedProperties.interface, "GetAll",
                             handleNames, self, "s", hostnamedInterface);
    return 0;
}

int SystemHostName::handleNames(sd_bus_message* reply, void* self, sd_bus_error*) {
    static_cast<SystemHostName*>(self)->keepNames(reply);
    return 0;
}

/// A service that does not answer leaves the names that it gave last.
void SystemHostName::keepNames(sd_bus_message* reply) {
    if (reply == nullptr || sd_bus_message_is_method_error(reply, nullptr) > 0 ||
        sd_bus_message_enter_container(reply, 'a', "{sv}") <= 0) {
        return;
    }
    Names names;
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(reply, "s", &key);
        const std::string_view property = key != nullptr ? key : "";
        auto text = textOf(reply);
        if (property == "PrettyHostname") names.pretty = text.value_or("");
        if (property == "StaticHostname") names.staticName = text.value_or("");
        sd_bus_message_exit_container(reply);
    }
    names_.exchange(std::move(names));
}

}  // namespace pavo
