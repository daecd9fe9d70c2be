/*
 * Runs main-thread work when a test asks for it, on the real clock or on one that stands still.
 * `runUntil` alternates between running due work and sleeping until `wake` or a short timeout.
 */
#include "tests/support/test_scheduler.h"

#include <algorithm>

namespace pavo::test {

void TestScheduler::runUntilIdle() {
    while (runNext()) {
    }
}

bool TestScheduler::runUntil(const std::function<bool()>& condition, Duration limit) {
    // The condition may depend on things that cannot wake us, such as another process.
    constexpr auto pollInterval = 2ms;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (runUntilIdle(); !condition(); runUntilIdle()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        // `wake` sets the flag under the same mutex, so a wake-up that comes before this wait is
        // not lost.
        woken_.wait_for(lock, pollInterval, [&] { return isWoken_; });
        isWoken_ = false;
    }
    return true;
}

void TestScheduler::wake() {
    const std::scoped_lock lock(mutex_);
    isWoken_ = true;
    woken_.notify_one();
}

WallTime ManualScheduler::wallTime() const {
    constexpr WallTime startDate{1'800'000'000s};
    return startDate + (now() - start) + wallShift_.load();
}

void ManualScheduler::advance(Duration duration) {
    const Instant end = now() + duration;
    for (runUntilIdle(); now() < end; runUntilIdle()) {
        // Goes to the next timer, but neither backwards nor past `end`. Advancing by 10 s with
        // timers at 3 s and 12 s moves the clock to 3 s, then to 10 s.
        now_ = std::clamp(nextDue().value_or(end), now(), end);
    }
}

bool eventually(const std::function<bool()>& condition, Duration limit) {
    return TestScheduler().runUntil(condition, limit);
}

}  // namespace pavo::test
