#include "platform/linux/bonjour/avahi_loop.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <sys/eventfd.h>

#include "platform/serial_queue.h"

namespace pavo {

AvahiLoop::AvahiLoop()
    : wakeUp_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), poll_(avahi_simple_poll_new()) {
    if (!wakeUp_ || !poll_) throw std::system_error(errno, std::generic_category(), "Bonjour");

    // The poll's own wake-up call is forgotten when it comes just before the wait.
    const auto drain = [](AvahiWatch*, int descriptor, AvahiWatchEvent, void*) {
        eventfd_t count = 0;
        eventfd_read(descriptor, &count);
    };
    poll()->watch_new(poll(), wakeUp_.get(), AVAHI_WATCH_IN, drain, nullptr);
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

void AvahiLoop::stop() {
    if (!thread_.request_stop()) return;
    wake();
    thread_.join();
}

void AvahiLoop::wake() {
    eventfd_write(wakeUp_.get(), 1);
}

void AvahiLoop::run(const std::stop_token& stop) {
    nameThisThread("app.pavoline.bonjour");
    while (!stop.stop_requested()) {
        if (!runNext()) avahi_simple_poll_iterate(poll_.get(), millisecondsToNextWork());
    }
}

int AvahiLoop::millisecondsToNextWork() const {
    constexpr int forever = -1;
    const auto due = nextDue();
    if (!due) return forever;
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(*due - now()), 0ms).count();
}

}  // namespace pavo
