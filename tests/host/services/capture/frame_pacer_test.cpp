#include "host/services/capture/frame_pacer.h"

#include <array>
#include <deque>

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

    frame.reset();
    pacer->setFps(25);
    pacer->requestTurn();
    scheduler.advance(19ms);
    EXPECT_EQ(turns, 2);
    scheduler.advance(1s);
    EXPECT_EQ(turns, 3);
}

TEST_F(FramePacerTest, LosesNoFramesToJitter) {
    requestForASecond({5ms, 35ms});
    EXPECT_EQ(turns, 50);
}

/// A screen that draws at the frame rate, each drawing a little late or not, where a capture takes
/// about half an interval, and more now and then.
TEST(FramePacerDrawingTest, CapturesEachDrawingAsItComes) {
    constexpr Duration interval = 20ms;
    constexpr std::array lateness{0ms, 3ms, 1ms, 7ms, 0ms, 2ms};
    constexpr std::array captureTimes{9ms, 13ms, 8ms, 12ms, 10ms};
    ManualScheduler scheduler;
    int turns = 0;
    int frames = 0;
    Instant drawn{};
    Duration longestWait{};
    Handle capture;
    std::optional<FramePacer> pacer;
    pacer.emplace(scheduler, 50, [&] {
        longestWait = std::max(longestWait, scheduler.now() - drawn);
        capture = scheduler.after(captureTimes[turns++ % captureTimes.size()], [&] {
            const Handle frame = pacer->beginFrame();
            ++frames;
        });
    });

    constexpr int drawings = 100;
    const Instant start = scheduler.now();
    for (int drawing = 0; drawing < drawings; ++drawing) {
        scheduler.advance(start + drawing * interval + lateness[drawing % lateness.size()] -
                          scheduler.now());
        drawn = scheduler.now();
        pacer->requestTurn();
    }
    scheduler.advance(interval);
    EXPECT_EQ(frames, drawings);
    EXPECT_EQ(longestWait, 0ms);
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

/// A screen in constant motion, whose capture takes 5 ms, before an encoder that takes each frame
/// in turn and lets go of it `encodeTime` later.
struct SlowEncoderTest : testing::Test {
    static constexpr Duration captureTime = 5ms;

    struct Frame {
        Handle handle;
        Instant captured;
    };

    SlowEncoderTest() { pacer.requestTurn(); }

    void capture() {
        captureTimer = scheduler.after(captureTime, [this] {
            waiting.push_back({pacer.beginFrame(), scheduler.now()});
            mostWaiting = std::max(mostWaiting, std::ssize(waiting));
            pacer.requestTurn();
            encodeNext();
        });
    }

    void encodeNext() {
        if (encoding || waiting.empty()) return;
        if (encoded > 5) {
            longestIdle = std::max(longestIdle, scheduler.now() - lastLetGo);
            longestWait = std::max(longestWait, scheduler.now() - waiting.front().captured);
        }
        encoding = std::move(waiting.front());
        waiting.pop_front();
        encodeTimer = scheduler.after(encodeTime, [this] {
            encoding.reset();
            lastLetGo = scheduler.now();
            ++encoded;
            if (nextPause > Duration::zero()) return pause(std::exchange(nextPause, {}));
            encodeNext();
        });
    }

    /// As the encoder waits out its data rate: the picture that capture readied meanwhile is let
    /// go of when the pause ends, for a fresh one.
    void pause(Duration length) {
        const Instant until = scheduler.now() + length;
        scheduler.post([this, until] { pacer.holdUntil(until); });
        encodeTimer = scheduler.after(length, [this] {
            waiting.clear();
            lastLetGo = scheduler.now();
            encodeNext();
        });
    }

    ManualScheduler scheduler;
    Duration encodeTime = 20ms;
    Duration nextPause{};
    FramePacer pacer{scheduler, 100, [this] { capture(); }};
    Handle captureTimer;
    Handle encodeTimer;
    std::deque<Frame> waiting;
    std::optional<Frame> encoding;
    Instant lastLetGo{};
    int encoded = 0;
    std::ptrdiff_t mostWaiting = 0;
    Duration longestIdle{};
    Duration longestWait{};
};

TEST_F(SlowEncoderTest, CapturesTheNextPictureToBeReadyAsTheEncoderLetsGo) {
    scheduler.advance(1s);
    // Capturing only after the encoder has let go would make a frame every 25 ms.
    EXPECT_NEAR(encoded, 50, 1);
    EXPECT_LE(longestIdle, 1ms);
    EXPECT_LE(longestWait, encodeTime / 4 + 1ms);
    EXPECT_EQ(mostWaiting, 1);
}

TEST_F(SlowEncoderTest, CapturesNothingDuringAPauseAndAheadOnTimeRightAfterIt) {
    scheduler.advance(200ms);
    nextPause = 100ms;
    scheduler.advance(30ms);
    const int beforePause = encoded;
    scheduler.advance(80ms);
    EXPECT_EQ(encoded, beforePause);

    // The first frame after the pause could not be captured ahead; those after it are.
    scheduler.advance(70ms);
    longestIdle = {};
    longestWait = {};
    scheduler.advance(200ms);
    EXPECT_LE(longestIdle, 1ms);
    EXPECT_LE(longestWait, encodeTime / 4 + 1ms);
}

TEST_F(SlowEncoderTest, NeverHasMoreThanTwoFramesOut) {
    scheduler.advance(200ms);
    encodeTime = 300ms;
    scheduler.advance(2s);
    EXPECT_EQ(mostWaiting, 1);
    EXPECT_GE(encoded, 10);
}

}  // namespace
}  // namespace pavo::test
