#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/scheduler.h"

namespace pavo::test {

/// How long a test waits for something that should happen. Only a failing test uses it up, so it is
/// generous enough for a sanitizer build on a busy machine.
constexpr Duration patience = 60s;

/// A main thread on the real clock, which runs only while the test asks it to.
class TestScheduler : public Scheduler {
public:
    /// Runs all that is due, and all that this makes due.
    void runUntilIdle();

    /// Runs the first piece of work that is due, and tells whether there was one.
    bool runOne() { return runNext(); }

    /// Keeps running work, also that which other threads post, until `condition` holds. False when
    /// it never did.
    [[nodiscard]] bool runUntil(const std::function<bool()>& condition, Duration limit = patience);

private:
    void wake() override;

    std::mutex mutex_;
    std::condition_variable woken_;
    bool isWoken_ = false;
};

/// A main thread whose time stands still until the test moves it.
class ManualScheduler final : public TestScheduler {
public:
    Instant now() const override { return now_; }
    WallTime wallTime() const override;

    /// Moves both clocks, stopping at each timer on the way to run it.
    void advance(Duration duration);

    /// Moves the date alone, as a user who sets the clock does.
    void shiftWallTime(Duration shift) { wallShift_ = wallShift_.load() + shift; }

    /// Tells a test that a timer has been set, and for when.
    using Scheduler::nextDue;

private:
    static constexpr Instant start{1h};

    std::atomic<Instant> now_ = start;
    std::atomic<Duration> wallShift_{};
};

/// Waits for what other threads or processes bring about. False when they never did.
[[nodiscard]] bool eventually(const std::function<bool()>& condition, Duration limit = patience);

}  // namespace pavo::test
