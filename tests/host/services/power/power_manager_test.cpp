#include "host/services/power/power_manager.h"

#include <gmock/gmock.h>

#include "tests/support/fake_power.h"
#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using enum PowerHold;
using testing::ElementsAre;
using testing::Key;
using testing::Pair;

class PowerManagerTest : public testing::Test {
protected:
    ManualScheduler main;
    FakePower power;
    std::optional<PavoPowerManager> manager{std::in_place, power, main};
};

TEST_F(PowerManagerTest, TakesEachHoldOnceAndAsksAgainOnlyForARefusedOne) {
    power.refused = {displayAwake};
    manager->setStreaming(true);
    EXPECT_THAT(power.held, ElementsAre(Key(systemAwake), Key(liveActivity)));

    power.refused = {};
    manager->setStreaming(true);
    manager->setStreaming(true);
    EXPECT_EQ(power.holdsTaken, 3);
    EXPECT_TRUE(power.isHeld(displayAwake));
}

TEST_F(PowerManagerTest, StreamingAndTheHeadlessActivityAreIndependent) {
    manager->setHeadlessActivity(true);
    manager->setStreaming(true);
    manager->setStreaming(false);
    EXPECT_THAT(power.held, ElementsAre(Pair(waitingActivity, "Pavoline headless host listening")));

    manager->setStreaming(true);
    manager->setHeadlessActivity(false);
    EXPECT_THAT(power.held, ElementsAre(Key(displayAwake), Key(systemAwake), Key(liveActivity)));

    manager.reset();
    EXPECT_TRUE(power.held.empty());
}

TEST_F(PowerManagerTest, TellsOfSleepAndWakeInALaterTurnAndNotAfterItsEnd) {
    std::vector<std::string> calls;
    power.emit(PowerEvent::systemWillSleep);
    power.emit(PowerEvent::systemDidWake);
    power.emit(PowerEvent::screensDidWake);
    manager->onSystemWillSleep = [&] { calls.emplace_back("sleep"); };
    manager->onSystemDidWake = [&] { calls.emplace_back("wake"); };
    main.runUntilIdle();

    power.emit(PowerEvent::systemWillSleep);
    manager.reset();
    main.runUntilIdle();
    EXPECT_THAT(calls, ElementsAre("sleep", "wake", "wake"));
}

TEST_F(PowerManagerTest, LogsAUserActivityThatFailed) {
    const LogRecorder log;
    manager->declareUserActivity("first");
    power.userActivityError = 5;
    manager->declareUserActivity("second");

    EXPECT_THAT(power.userActivities, ElementsAre("first", "second"));
    EXPECT_EQ(log.count("IOPMAssertionDeclareUserActivity failed"), 1);
}

}  // namespace
}  // namespace pavo::test
