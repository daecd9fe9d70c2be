/*
 * Checks the capture engine between a fake screen, a fake sound source and a delegate that records
 * what it is given. A start opens the screen and delivers a first frame; drawings, refreshes and
 * changed settings then bring more until the stream stops or ends by itself. Frames arrive
 * asynchronously, so the tests wait for each before the next step. A delegate that holds on to a
 * frame keeps the next one back.
 */
#include "host/services/capture/capture_engine.h"

#include <gmock/gmock.h>

#include "tests/support/capture_recorder.h"
#include "tests/support/fake_screen_capture.h"
#include "tests/support/fake_sound_capture.h"
#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;
using Source = ScreenSourceSettings;

struct CaptureEngineTest : testing::Test {
    CaptureEngineTest() { engine.setDelegate(&delivered); }

    void start() { engine.start(7, 64, 48, 60, false); }
    // Waits for exactly this many frames since the fixture was made; the count is not reset by a
    // new start.
    bool deliversFrames(int count) {
        return eventually([&] { return delivered.frameCount == count; });
    }
    int lastShade() { return *delivered.lastPicture.copy()->row(Picture::luma, 0); }

    // The engine is given these three, so they are declared before it and destroyed after it.
    FakeScreenCapture screen;
    FakeSoundCapture sound;
    CaptureRecorder delivered;
    PavoCaptureEngine engine{screen, sound};
    LogRecorder log;
};

TEST_F(CaptureEngineTest, DeliversTheFirstFrameChangesRefreshesAndSoundUntilStopped) {
    start();
    EXPECT_TRUE(engine.isCapturing());
    ASSERT_TRUE(deliversFrames(1));
    screen.draw(9);
    ASSERT_TRUE(deliversFrames(2));
    engine.refresh();
    ASSERT_TRUE(deliversFrames(3));
    // A refresh delivers the unchanged picture again, hence still shade 9.
    EXPECT_EQ(lastShade(), 9);
    sound.play();

    engine.stop();
    EXPECT_FALSE(engine.isCapturing() || screen.isOpen() || sound.isListening());
    engine.refresh();
    engine.stop();
    EXPECT_EQ(delivered.frameCount, 3);
    EXPECT_EQ(delivered.sound.copy().size(), 1U);
    // A stop that was asked for is not reported to the delegate.
    EXPECT_THAT(delivered.stops.copy(), ElementsAre());
}

TEST_F(CaptureEngineTest, WaitsForAHeldFrameAndThenTakesTheNewestPicture) {
    delivered.holdsFrames = true;
    start();
    ASSERT_TRUE(deliversFrames(1));
    for (const int shade : {1, 2, 3}) {
        screen.draw(shade);
        // Nothing signals that a frame was withheld, so its absence is shown by waiting 30 ms
        // after each drawing.
        EXPECT_FALSE(eventually([&] { return delivered.frameCount > 1; }, 30ms));
    }

    // Letting go of the picture releases one frame for the three drawings, and it shows the last
    // of them.
    delivered.heldPicture.exchange(nullptr);
    ASSERT_TRUE(deliversFrames(2));
    EXPECT_EQ(lastShade(), 3);
}

TEST_F(CaptureEngineTest, AFrameThatIsStillHeldHindersNeitherAStopNorTheNextStream) {
    delivered.holdsFrames = true;
    start();
    ASSERT_TRUE(deliversFrames(1));
    engine.stop();
    start();
    // The second frame belongs to the new stream, although the first is still held.
    EXPECT_TRUE(deliversFrames(2));
}

TEST_F(CaptureEngineTest, ChangesTheRunningStreamInPlaceAndIgnoresChangesWhileIdle) {
    engine.switchDisplay(1);
    engine.updateStreamConfiguration(2, 2, 30, true);
    // The idle request for 30 was dropped, so the rate is still 60.
    EXPECT_EQ(engine.currentFps(), 60);

    start();
    ASSERT_TRUE(deliversFrames(1));
    engine.switchDisplay(8);
    ASSERT_TRUE(deliversFrames(2));
    engine.updateStreamConfiguration(32, 24, 120, true);
    ASSERT_TRUE(deliversFrames(3));

    // Each change keeps what it does not name: the switch keeps the size, and the new size stays
    // on display 8. The last number is the queue depth, 3 at 60 frames a second and 4 at 120.
    EXPECT_THAT(screen.opened(), ElementsAre(Source{7, {64, 48}, 3}, Source{8, {64, 48}, 3},
                                             Source{8, {32, 24}, 4}));
    EXPECT_EQ(engine.currentFps(), 120);
    EXPECT_TRUE(log.contains("seamlessly switched to display: 8"));
    EXPECT_TRUE(log.contains("updated on the fly to 32x24 @ 120fps"));
}

TEST_F(CaptureEngineTest, ARefusedChangeKeepsTheStreamAndARefusedStartLeavesNone) {
    start();
    ASSERT_TRUE(deliversFrames(1));
    // The refusal stays in force for the openings that follow, including the start at the end,
    // which takes the running stream down with it.
    screen.refuse("no");
    EXPECT_THROW(engine.switchDisplay(8), std::runtime_error);
    EXPECT_THROW(engine.updateStreamConfiguration(32, 24, 120, true), std::runtime_error);
    EXPECT_EQ(engine.currentFps(), 60);
    screen.draw();
    EXPECT_TRUE(deliversFrames(2));

    EXPECT_THROW(start(), std::runtime_error);
    EXPECT_FALSE(engine.isCapturing() || screen.isOpen() || sound.isListening());
}

TEST_F(CaptureEngineTest, ReportsAStreamThatEndsByItselfOnce) {
    start();
    screen.loseDisplay();
    ASSERT_TRUE(eventually([&] { return !delivered.stops.copy().empty(); }));
    EXPECT_FALSE(engine.isCapturing() || screen.isOpen() || sound.isListening());

    start();
    engine.stop();
    // Still one entry: the display's loss was reported once, and the later stop added nothing.
    EXPECT_THAT(delivered.stops.copy(), ElementsAre("the display is gone"));
}

TEST_F(CaptureEngineTest, StreamsVideoWithoutASoundServer) {
    sound.hasServer = false;
    start();
    EXPECT_TRUE(deliversFrames(1));
    EXPECT_EQ(log.count("Audio stream output unavailable: no sound server"), 1);
}

}  // namespace
}  // namespace pavo::test
