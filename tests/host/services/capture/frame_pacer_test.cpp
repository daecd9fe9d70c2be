#include "host/services/capture/frame_pacer.h"

#include <gmock/gmock.h>

#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

struct FramePacerTest : testing::Test {
    /// Asks for a turn after each of `gaps`, over and over, for a second.
    void requestForASecond(std::initializer_list<Duration> gaps) {
        for (const Instant end = scheduler.now() + 1s; scheduler.now() < end;) {
            for (const Duration gap : gaps) {
                pacer->requestTurn();
                frame.reset();
                scheduler.advance(gap);
            }
        }
    }

    ManualScheduler scheduler;
    int turns = 0;
    Handle frame;
    std::optional<FramePacer> pacer{std::in_place, scheduler, 50, [this] {
                                        ++turns;
                                        frame = pacer->beginFrame();
                                    }};
};

TEST_F(FramePacerTest, KeepsToTheFrameRateAndDoesNotMakeUpForAPause) {
    scheduler.advance(10s);
    requestForASecond({1ms});
    EXPECT_NEAR(turns, 51, 1);

    turns = 0;
    pacer->setFps(100);
    requestForASecond({1ms});
    EXPECT_NEAR(turns, 100, 1);
}

TEST_F(FramePacerTest, NeverGivesTwoTurnsBackToBackNotEvenAfterAPause) {
    scheduler.advance(10s);
    pacer->requestTurn();
    frame.reset();
    scheduler.advance(1ms);
    pacer->requestTurn();
    scheduler.advance(8ms);
    EXPECT_EQ(turns, 1);
    scheduler.advance(1ms);
    EXPECT_EQ(turns, 2);
}

TEST_F(FramePacerTest, LosesNoFramesToJitter) {
    requestForASecond({5ms, 35ms});
    EXPECT_EQ(turns, 50);
}

TEST_F(FramePacerTest, GivesOneTurnForAllRequestsOnceTheFrameIsLetGoOf) {
    for (int i = 0; i < 5; ++i) pacer->requestTurn();
    scheduler.advance(1s);
    EXPECT_EQ(turns, 1);

    for (int i = 0; i < 3; ++i) {
        frame.reset();
        scheduler.advance(1s);
    }
    EXPECT_EQ(turns, 2);
}

}  // namespace
}  // namespace pavo::test
