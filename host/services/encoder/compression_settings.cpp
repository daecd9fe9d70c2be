/*
 * Turns a frame rate and a bitrate into the settings a compression session opens with. The encoder
 * also takes the rate alone from here, to change the bitrate of a session that stays open.
 */
#include "host/services/encoder/compression_settings.h"

namespace pavo {
namespace {

constexpr std::int64_t bitsPerMegabit = 1'048'576;
constexpr Seconds limitWindow = 500ms;
constexpr double peakFactor = 1.25;
constexpr int secondsBetweenKeyframes = 30;

}  // namespace

DataRate dataRate(int mbps) {
    const std::int64_t bitsPerSecond = mbps * bitsPerMegabit;
    const auto bytesPerSecond = static_cast<double>(bitsPerSecond / 8);
    // For 8 units: 8,388,608 bit/s, 1,048,576 bytes/s, and so 655,360 bytes per half second.
    return {
        .averageBitsPerSecond = bitsPerSecond,
        .limitBytes = static_cast<std::int64_t>(bytesPerSecond * peakFactor * limitWindow.count()),
        .limitWindow = limitWindow};
}

CompressionSettings compressionSettings(VideoCodec codec, Size size, int fps, int bitrateMbps) {
    return {.codec = codec,
            .size = size,
            .expectedFps = fps,
            .rate = dataRate(bitrateMbps),
            .maxKeyframeInterval = fps * secondsBetweenKeyframes,
            .maxKeyframeIntervalDuration = Seconds(secondsBetweenKeyframes)};
}

}  // namespace pavo
