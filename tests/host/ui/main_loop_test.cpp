/*
 * Tests the main loop on Qt's real clock and with real threads, unlike the tests that turn a
 * scheduler by hand. Each test queues its work first and then blocks in `run` until something
 * quits the loop.
 */
#include <thread>

#include <gmock/gmock.h>

#include "tests/host/ui/offscreen.h"

namespace pavo::test {
namespace {

TEST(MainLoop, RunsWorkFromAnyThreadOnItsOwnInOrderOfTime) {
    Offscreen qt;
    ui::MainLoop& loop = qt.loop();
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;

    // The loop is asleep until this one when the other thread brings earlier work.
    const Handle distant = loop.after(1h, [] { FAIL(); });
    Handle later;
    // Declared after `later`, so that the thread is joined before the handle it leads to is
    // destroyed.
    std::jthread other;
    loop.post([&] {
        other = std::jthread([&] {
            loop.post([&] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                loop.post([&] { order.push_back(1); });
                later = loop.after(20ms, [&] {
                    order.push_back(2);
                    loop.quit();
                });
            });
        });
    });
    loop.run();
    EXPECT_THAT(order, testing::ElementsAre(1, 2));
}

TEST(MainLoop, EndlessWorkDoesNotStarveTheInterface) {
    Offscreen qt;
    // Captures itself by reference and so must outlive `run`. Starvation would show as a test that
    // never ends, not as a failed expectation.
    std::function<void()> again = [&] { qt.loop().post(again); };
    again();
    QTimer::singleShot(1ms, [] { QApplication::exit(); });
    qt.loop().run();
}

TEST(MainLoop, QuittingDoesNotWaitForABacklog) {
    Offscreen qt;
    bool hasWorkedOn = false;
    // Queued ahead of work that is due at once, which must then be left undone.
    qt.loop().post([&] { qt.loop().quit(); });
    const Handle backlog = qt.loop().after(0s, [&] { hasWorkedOn = true; });
    qt.loop().run();
    EXPECT_FALSE(hasWorkedOn);
}

}  // namespace
}  // namespace pavo::test
