/*
 * Checks two independent parts of the audio encoder: the conversion of captured buffers to
 * interleaved 16-bit stereo, and the log line that sums up transmission. The conversion keeps no
 * state between calls, so a table of cases covers it. The report gathers its figures over
 * successive calls, timed by a manual clock.
 */
#include "host/services/audio/audio_encoder.h"

#include <cmath>

#include <gmock/gmock.h>

#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

// Gives the values' raw bytes in the machine's own order. The expected bytes below put the low
// byte first, so they suit a little-endian machine.
template <class Sample>
Bytes samples(std::initializer_list<Sample> values) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(values.begin());
    return {first, first + values.size() * sizeof(Sample)};
}

AudioFormat floats(int channels, bool isInterleaved = true) {
    return {channels, 32, true, isInterleaved};
}

AudioFormat integers(int channels, int bits = 16, bool isInterleaved = true) {
    return {channels, bits, false, isInterleaved};
}

TEST(AudioEncoder, ConvertsEachLayoutToStereoOrToNothing) {
    struct Case {
        const char* name;
        AudioFormat format;
        std::vector<Bytes> planes;
        // Left out in the last five cases, which have no conversion and must yield nothing.
        std::optional<Bytes> payload;
    };
    // Floats are scaled by 32767: 0.5 gives 16383.5, cut to 16383 or 0x3FFF, stored as FF 3F.
    // Values beyond the range are clamped to 32767 and -32767, and NAN becomes 32767. Integers are
    // copied, so -32768 stays as it is.
    const Case cases[] = {
        {"interleaved floats, cut toward zero",
         floats(2),
         {samples({0.5F, -0.5F})},
         Bytes{0xFF, 0x3F, 0x01, 0xC0}},
        {"floats out of range",
         floats(2),
         {samples({1.5F, -1.5F, NAN, -INFINITY})},
         Bytes{0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x7F, 0x01, 0x80}},
        {"planes end with the shorter, and a third is ignored",
         floats(3, false),
         {samples({1.0F, 1.0F}), samples({0.0F}), samples({0.5F})},
         Bytes{0xFF, 0x7F, 0x00, 0x00}},
        {"mono floats", floats(1, false), {samples({0.5F})}, Bytes{0xFF, 0x3F, 0xFF, 0x3F}},
        {"stereo integers",
         integers(2),
         {samples<std::int16_t>({0x0102, -32768})},
         Bytes{0x02, 0x01, 0x00, 0x80}},
        {"mono integers and an odd byte", integers(1), {Bytes{7, 7, 9}}, Bytes{7, 7, 7, 7}},
        {"the front pair of surround sound",
         integers(3),
         {samples<std::int16_t>({1, 2, 3, 4, 5, 6})},
         Bytes{1, 0, 2, 0, 4, 0, 5, 0}},
        {"planes of integers", integers(2, 16, false), {Bytes(4), Bytes(4)}},
        {"wide integers", integers(2, 32), {Bytes(8)}},
        {"no channels", floats(0), {Bytes(8)}},
        {"no planes", floats(2), {}},
        {"no samples", floats(2), {Bytes()}},
    };
    for (const Case& each : cases) {
        const AudioBuffer buffer{each.format, {each.planes.begin(), each.planes.end()}};
        EXPECT_EQ(PavoAudioEncoder::convertSampleBuffer(buffer), each.payload) << each.name;
    }
}

TEST(AudioEncoder, ReportsTotalsAndThePeriodsLongestGapEveryFiveSeconds) {
    ManualScheduler clock;
    PavoAudioEncoder encoder(clock);
    const LogRecorder log;
    const auto send = [&](int count, Duration gap, bool sent) {
        for (int i = 0; i < count; ++i) {
            clock.advance(gap);
            encoder.recordTransmit(1920, sent, "USB", 7);
        }
    };

    // The first packet is reported at once, with no gap as nothing came before it. Its 1920 bytes
    // are 480 frames of four bytes.
    send(1, 1s, true);
    EXPECT_TRUE(
        log.contains("Audio TX transport=USB sentFrames=480 droppedPackets=0 "
                     "pendingBytes=7 maxCaptureGapMs=0.000000"));
    send(1, 120ms, false);
    // 120 ms and 121 times 40 ms make 4960 ms, just short of a report; the next packet completes
    // the five seconds. By then 123 packets were sent, or 59040 frames.
    send(121, 40ms, true);
    EXPECT_EQ(log.count("Audio TX"), 1);
    send(1, 40ms, true);
    EXPECT_TRUE(
        log.contains("sentFrames=59040 droppedPackets=1 pendingBytes=7 maxCaptureGapMs=120."));
    // The totals run on, to 501 dropped packets, while the longest gap starts afresh and is now 10
    // ms.
    send(500, 10ms, false);
    EXPECT_TRUE(
        log.contains("sentFrames=59040 droppedPackets=501 pendingBytes=7 maxCaptureGapMs=10."));
}

}  // namespace
}  // namespace pavo::test
