#pragma once

#include <memory>
#include <thread>

#include <systemd/sd-bus.h>

#include "platform/linux/file_descriptor.h"

namespace pavo {

struct BusRelease {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};

/// A D-Bus connection of its own, for one thread at a time.
using Bus = std::unique_ptr<sd_bus, BusRelease>;
using BusMessage = std::unique_ptr<sd_bus_message, BusRelease>;

/// Null when there is no such bus.
Bus openSystemBus();
Bus openSessionBus();

struct BusObject {
    const char* service;
    const char* path;
    const char* interface;
};

/// Waits a short while for the reply. Null after any failure, and for a null `bus`.
template <class... Arguments>
BusMessage call(const Bus& bus, const BusObject& object, const char* method, const char* signature,
                Arguments... arguments) {
    sd_bus_message* reply = nullptr;
    if (bus) {
        sd_bus_call_method(bus.get(), object.service, object.path, object.interface, method,
                           nullptr, &reply, signature, arguments...);
    }
    return BusMessage(reply);
}

/// Takes over a connection and runs its callbacks on a thread of its own, until it is destroyed.
class BusThread {
public:
    BusThread(Bus bus, std::string_view label);

private:
    void run(const std::stop_token& stop);

    Bus bus_;
    FileDescriptor wakeUp_;
    std::jthread thread_;
};

}  // namespace pavo
