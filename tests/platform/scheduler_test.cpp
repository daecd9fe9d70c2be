/*
 * Checks timers on a manual clock, then a serial queue and the lifetime guard on work that really
 * runs in the background. The timer tests move time by hand and so need no waiting, while the
 * lifetime test has to line up two threads explicitly.
 */
#include "platform/scheduler.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/lifetime.h"
#include "platform/serial_queue.h"
#include "tests/support/test_scheduler.h"

namespace pavo {
namespace {

TEST(Scheduler, RunsWorkByDueTimeThenByArrivalAndSkipsWhatWasCancelled) {
    test::ManualScheduler main;
    std::string order;
    const auto late = main.after(2s, [&] { order += 'd'; });
    const auto early = main.after(1s, [&] { order += 'c'; });
    auto cancelled = main.after(1s, [&] { order += 'x'; });
    main.post([&] { order += 'a'; });
    main.post([&] { order += 'b'; });
    cancelled.reset();

    // Runs a and b, then c at 1s, and stops one millisecond before d is due.
    main.advance(1999ms);
    EXPECT_EQ(order, "abc");
    main.advance(1ms);
    EXPECT_EQ(order, "abcd");
}

TEST(Scheduler, ARepeatingTimerCanCancelItself) {
    test::ManualScheduler main;
    int runs = 0;
    // Declared before it is assigned, so that the callback can capture it and reset it from
    // inside. Runs fall at 2s, 4s and 6s, and the third is the last.
    Handle timer;
    timer = main.every(2s, [&] {
        if (++runs == 3) timer.reset();
    });

    main.advance(5s);
    EXPECT_EQ(runs, 2);
    main.advance(60s);
    EXPECT_EQ(runs, 3);
}

TEST(SerialQueue, SyncWaitsForEarlierWorkAndPassesOnResultsAndExceptions) {
    SerialQueue queue("test");
    int sum = 0;
    for (int i = 1; i <= 100; ++i) queue.post([&sum, i] { sum += i; });

    // The inner sync is called from the queue's own work, so it must run in place; waiting for its
    // turn would deadlock.
    EXPECT_EQ(queue.sync([&] { return queue.sync([&] { return sum; }); }), 5050);
    EXPECT_THROW(queue.sync([] { throw std::range_error("no"); }), std::range_error);
}

TEST(Lifetime, EndingWaitsForARunningCallbackAndTurnsLaterOnesAway) {
    SerialQueue queue("test");
    Lifetime lifetime;
    std::atomic<bool> hasEntered = false;
    int calls = 0;
    queue.post(lifetime.guard([&] {
        hasEntered = true;
        // Stays inside until the lifetime has begun to end.
        for (bool isAlive = true; std::exchange(isAlive, false);) {
            lifetime.watch().ifAlive([&] { isAlive = true; });
        }
        ++calls;
    }));
    // Waits behind the first callback, so its turn comes only after the lifetime has begun to end.
    queue.post(lifetime.guard([&] { ++calls; }));
    // Without this wait, end() could come first and turn the first callback away too, leaving
    // calls at 0.
    ASSERT_TRUE(test::eventually([&] { return hasEntered.load(); }));

    lifetime.end();
    EXPECT_EQ(calls, 1);
    // Flushes the queue, so the second callback has had its chance to run before the count is read
    // again.
    queue.sync([] {});
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pavo
