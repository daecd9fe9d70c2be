#include "platform/linux/power/logind.h"

#include <fcntl.h>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"Logind"};

constexpr BusObject manager{"org.freedesktop.login1", "/org/freedesktop/login1",
                            "org.freedesktop.login1.Manager"};

}  // namespace

Logind::Logind(std::function<void(bool)> onSleep) : onSleep_(std::move(onSleep)) {
    auto bus = openSystemBus();
    if (bus &&
        sd_bus_match_signal(bus.get(), nullptr, manager.service, manager.path, manager.interface,
                            "PrepareForSleep", handlePrepareForSleep, this) >= 0) {
        signals_.emplace(std::move(bus), "app.pavoline.logind");
    }
}

Handle Logind::inhibit(const char* what, const char* mode, const std::string& why) {
    const auto bus = openSystemBus();
    const auto reply = call(bus, manager, "Inhibit", "ssss", what, "Pavoline", why.c_str(), mode);
    int descriptor = -1;
    if (!reply || sd_bus_message_read(reply.get(), "h", &descriptor) < 0) {
        if (!std::exchange(hasLoggedRefusal_, true)) {
            logger.notice("logind is missing or refuses; the system may sleep during a stream");
        }
        return {};
    }

    // The lock lasts as long as its descriptor is open, and the reply closes its own copy.
    const auto lock = std::make_shared<FileDescriptor>(fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    return *lock ? Handle([lock] { lock->reset(); }) : Handle();
}

int Logind::handlePrepareForSleep(sd_bus_message* signal, void* self, sd_bus_error*) {
    // The bus checks the sender of a broadcast for us, but anyone can address a signal to us.
    const bool isBroadcast = sd_bus_message_get_destination(signal) == nullptr;
    int isGoingToSleep = 0;
    if (isBroadcast && sd_bus_message_read(signal, "b", &isGoingToSleep) > 0) {
        static_cast<Logind*>(self)->onSleep_(isGoingToSleep != 0);
    }
    return 0;
}

}  // namespace pavo
