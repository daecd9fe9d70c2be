#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/guarded.h"
#include "platform/handle.h"

namespace pavo {

/// Runs work one piece at a time, in order of due time and then of arrival. A subclass supplies the
/// thread: Qt's loop for the main thread, a `SerialQueue`'s own, or a test's.
///
/// Work may be added from any thread. A timer is cancelled by dropping its handle; done on the
/// scheduler's own thread, that guarantees that the work does not run again.
class Scheduler : public Clock {
public:
    using Work = std::function<void()>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void post(Work work);
    Handle after(Duration delay, Work work);

    /// The first run comes after one interval. Runs that were missed are not made up for.
    Handle every(Duration interval, Work work);

protected:
    /// Called from any thread when `nextDue` may have become earlier.
    virtual void wake() = 0;

    /// Runs the first piece of work if it is due, and tells whether it was.
    bool runNext();

    std::optional<Instant> nextDue() const;

private:
    struct Entry {
        std::uint64_t id = 0;
        std::optional<Duration> interval;
        Work work;
    };
    struct Agenda {
        std::multimap<Instant, Entry> entries;
        std::uint64_t lastId = 0;
    };

    std::uint64_t add(Duration delay, std::optional<Duration> interval, Work work);
    Handle cancellerOf(std::uint64_t id) const;

    std::shared_ptr<Guarded<Agenda>> agenda_ = std::make_shared<Guarded<Agenda>>();
};

}  // namespace pavo
