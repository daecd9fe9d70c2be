#include "platform/linux/power/bus.h"

#include <array>
#include <chrono>
#include <string>

#include <poll.h>
#include <sys/eventfd.h>

#include "platform/serial_queue.h"

namespace pavo {
namespace {

/// The calls are made on the main thread, which a service that hangs must not hold for long.
constexpr std::chrono::microseconds callTimeout = 3s;

Bus openWith(int (*open)(sd_bus**)) {
    sd_bus* bus = nullptr;
    if (open(&bus) < 0) return nullptr;
    sd_bus_set_method_call_timeout(bus, callTimeout.count());
    return Bus(bus);
}

}  // namespace

Bus openSystemBus() {
    return openWith(sd_bus_open_system);
}

Bus openSessionBus() {
    return openWith(sd_bus_open_user);
}

BusThread::BusThread(Bus bus, std::string_view label)
    : bus_(std::move(bus)),
      wakeUp_(eventfd(0, EFD_CLOEXEC)),
      thread_([this, label = std::string(label)](const std::stop_token& stop) {
          nameThisThread(label);
          run(stop);
      }) {}

void BusThread::run(const std::stop_token& stop) {
    const std::stop_callback wakeUp(stop, [this] { eventfd_write(wakeUp_.get(), 1); });
    while (!stop.stop_requested()) {
        const int handled = sd_bus_process(bus_.get(), nullptr);
        if (handled > 0) continue;
        const int events = sd_bus_get_events(bus_.get());
        if (handled < 0 || events < 0) return;

        std::array<pollfd, 2> sources{
            {{sd_bus_get_fd(bus_.get()), static_cast<short>(events)}, {wakeUp_.get(), POLLIN}}};
        poll(sources.data(), sources.size(), -1);
    }
}

}  // namespace pavo
