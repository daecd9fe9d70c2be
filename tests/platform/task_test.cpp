/*
 * Runs small coroutines on a manual clock and reads their progress from one string. Each step adds
 * a letter, leaving the coroutine adds a dot, and a follower that saw it end adds an exclamation
 * mark.
 */
#include "platform/task.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_scheduler.h"

namespace pavo {
namespace {

struct Tasks : testing::Test {
    Task twoSteps(std::function<void()> betweenSteps = [] {}) {
        // Runs its function when the coroutine's locals are destroyed, so the dot appears after a
        // normal end and after a cancellation alike.
        const Handle cleanUp([this] { steps += '.'; });
        steps += 'a';
        co_await sleep(main, 1s);
        betweenSteps();
        steps += 'b';
        co_await sleep(main, 1s);
        steps += 'c';
    }

    Task follow(const Task& other) {
        co_await other.ended(main);
        steps += '!';
    }

    test::ManualScheduler main;
    std::string steps;
};

TEST_F(Tasks, StartAtOnceAndRunToTheirEnd) {
    const Task task = twoSteps();
    const Task follower = follow(task);
    EXPECT_EQ(steps, "a");

    main.advance(2s);
    EXPECT_EQ(steps, "abc.!");
    EXPECT_FALSE(task.isActive());
}

TEST_F(Tasks, EndWhereTheyWaitWhenCancelled) {
    Task task = twoSteps();
    const Task follower = follow(task);
    Task impatientFollower = follow(task);

    task.cancel();
    // Still in time to stop this follower, because the end of a task is reported through the
    // scheduler and not from inside cancel().
    impatientFollower.cancel();
    main.advance(10s);
    EXPECT_EQ(steps, "a.!");
}

TEST_F(Tasks, GoOnToTheirNextWaitWhenTheyCancelThemselves) {
    Task task;
    // The cancellation comes at 1s while the body is running, so b is still written and the second
    // sleep is where it stops.
    task = twoSteps([&] { task.cancel(); });

    main.advance(10s);
    EXPECT_EQ(steps, "ab.");
}

}  // namespace
}  // namespace pavo
