#pragma once

#include <memory>
#include <thread>

#include <avahi-common/simple-watch.h>

#include "platform/linux/file_descriptor.h"
#include "platform/scheduler.h"

namespace pavo {

template <auto release>
struct AvahiDeleter {
    void operator()(auto* object) const { release(object); }
};

template <class T, auto release>
using AvahiOwner = std::unique_ptr<T, AvahiDeleter<release>>;

/// The one thread on which Avahi is called and calls back. Nearly every call into Avahi waits for
/// the daemon, so no other thread makes any.
class AvahiLoop final : public Scheduler {
public:
    AvahiLoop();
    ~AvahiLoop() override { stop(); }

    const AvahiPoll* poll() const { return avahi_simple_poll_get(poll_.get()); }

    /// Waits for the work that is running and drops the rest.
    void stop();

private:
    void wake() override;
    void run(const std::stop_token& stop);
    int millisecondsToNextWork() const;

    FileDescriptor wakeUp_;
    AvahiOwner<AvahiSimplePoll, avahi_simple_poll_free> poll_;
    std::jthread thread_;
};

}  // namespace pavo
