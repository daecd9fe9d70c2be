/*
 * Checks that the capture engine delivers the sound that the desktop is playing. A player sends a
 * tone to a sink, the engine hands captured buffers to a recorder, and the pitch is measured from
 * the newest of them. Each channel has its own pitch, so a wrong rate, swapped channels or stale
 * sound all fail. The tests start the engine themselves, as one of them has to stop the sound
 * server first.
 */
#include "platform/linux/sound/pulse_sound_capture.h"

#include <cstring>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "host/services/capture/capture_engine.h"
#include "tests/support/capture_recorder.h"
#include "tests/support/fake_screen_capture.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

constexpr int buffersInATenth = 10;

struct PulseSoundCaptureTest : testing::Test {
    PulseSoundCaptureTest() { engine.setDelegate(&delivered); }

    void start() { engine.start(1, 64, 48, 60, false); }

    /// Of the last tenth of a second, counted in rises through zero.
    int pitchOf(int channel) const {
        const auto buffers = delivered.sound.lock();
        // Too little sound so far; the caller polls, so 0 only means "not yet".
        if (buffers->size() < buffersInATenth) return 0;
        int rises = 0;
        std::int16_t previous = 0;
        // A buffer of 1920 bytes is 480 frames of two 16-bit samples, or 10 ms at 48 kHz, so ten
        // of them make the tenth of a second.
        for (const Bytes& buffer : std::span(*buffers).last(buffersInATenth)) {
            EXPECT_EQ(buffer.size(), 1920U);
            for (std::size_t at = channel * 2; at < buffer.size(); at += 4) {
                const auto sample = static_cast<std::int16_t>(buffer[at] | buffer[at + 1] << 8);
                // `previous` starts at 0, so the first sample cannot count as a rise.
                rises += std::exchange(previous, sample) < 0 && sample >= 0;
            }
        }
        // At 440 Hz a tenth of a second has about 44 rises, which gives 440. One rise more or less
        // shifts the result by 10, the tolerance in `hearsTone`.
        return rises * 10;
    }

    /// Plays `pitch` on the left and its octave on the right, at a sample rate other than ours.
    bool hearsTone(int pitch, const std::string& sink = "speakers") {
        const BackgroundProcess player(fmt::format(
            "ffmpeg -nostdin -v error -f lavfi -i 'aevalsrc=sin({0}*2*PI*t)/2|sin({0}*4*PI*t)/2"
            ":s=44100' -f pulse -device {1} tone",
            pitch, sink));
        return eventually([&] {
            return std::abs(pitchOf(0) - pitch) <= 10 && std::abs(pitchOf(1) - 2 * pitch) <= 10;
        });
    }

    LogRecorder log;
    FakeScreenCapture screen;
    PulseSoundCapture sound;
    CaptureRecorder delivered;
    // Comes last, so that it is destroyed before the sources and the delegate that it uses.
    PavoCaptureEngine engine{screen, sound};
};

TEST_F(PulseSoundCaptureTest, HearsTheDefaultSinkWhicheverThatIs) {
    start();
    EXPECT_TRUE(hearsTone(440));

    const std::string module = mustRun("pactl load-module module-null-sink sink_name=headphones");
    mustRun("pactl set-default-sink headphones");
    EXPECT_TRUE(hearsTone(1000, "headphones"));

    // The default sink vanishes with its module, and capture has to follow the server back to the
    // speakers. Each step has a new pitch, so buffers from the step before cannot pass.
    mustRun("pactl unload-module " + module);
    EXPECT_TRUE(hearsTone(700));
}

TEST_F(PulseSoundCaptureTest, WaitsForAServerAndOutlivesIt) {
    const std::string complaint = "Audio stream output unavailable";
    mustRun("test-desktop stop sound");
    start();
    ASSERT_TRUE(eventually([&] { return log.contains(complaint); }));
    // The complaint must come once per outage, not with every new attempt.
    EXPECT_FALSE(eventually([&] { return log.count(complaint) > 1; }, 1500ms));

    mustRun("test-desktop start sound");
    EXPECT_TRUE(hearsTone(440));

    mustRun("test-desktop stop sound");
    mustRun("test-desktop start sound");
    EXPECT_TRUE(hearsTone(1000));
    // One for the missing server at the start and one for the restart; the tone heard in between
    // ended the first outage.
    EXPECT_EQ(log.count(complaint), 2);
    EXPECT_TRUE(engine.isCapturing());
}

}  // namespace
}  // namespace pavo::test
