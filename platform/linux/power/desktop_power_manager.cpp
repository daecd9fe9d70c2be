#include "platform/linux/power/desktop_power_manager.h"

#include <memory>

#include "platform/linux/power/bus.h"

namespace pavo {
namespace {

constexpr BusObject powerManagement{"org.freedesktop.PowerManagement",
                                    "/org/freedesktop/PowerManagement/Inhibit",
                                    "org.freedesktop.PowerManagement.Inhibit"};

/// Without a service that owns the name, the bus would start one that happens to be installed:
/// another desktop's power manager, which then suspends the machine by its own rules.
bool hasOwner(const Bus& bus, const char* name) {
    const auto reply =
        call(bus, {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"},
             "NameHasOwner", "s", name);
    int isOwned = 0;
    return reply && sd_bus_message_read(reply.get(), "b", &isOwned) > 0 && isOwned != 0;
}

}  // namespace

Handle inhibitDesktopSuspend(const std::string& reason) {
    const auto bus = std::make_shared<Bus>(openSessionBus());
    if (!hasOwner(*bus, powerManagement.service)) return {};

    const auto reply = call(*bus, powerManagement, "Inhibit", "ss", "Pavoline", reason.c_str());
    std::uint32_t cookie = 0;
    if (!reply || sd_bus_message_read(reply.get(), "u", &cookie) < 0) return {};

    // The inhibition also ends when its owner leaves the bus, so a service that has hung holds up
    // nothing: the request is sent without waiting for an answer.
    return Handle([bus, cookie] {
        sd_bus_call_method_async(bus->get(), nullptr, powerManagement.service, powerManagement.path,
                                 powerManagement.interface, "UnInhibit", nullptr, nullptr, "u",
                                 cookie);
        sd_bus_flush(bus->get());
        bus->reset();
    });
}

}  // namespace pavo
