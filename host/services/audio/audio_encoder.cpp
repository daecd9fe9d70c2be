/*
 * Converts captured buffers to interleaved 16-bit stereo and keeps running figures on how sending
 * them goes. Conversion is stateless: the format picks a sample type, two Channel views find the
 * left and right samples in the buffer, and toStereo writes them out byte by byte. The reporting
 * half shares one locked record between calls and logs from it at intervals.
 */
#include "host/services/audio/audio_encoder.h"

#include <algorithm>
#include <cstring>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"AudioCapture", "com.morvath.pavoline"};

// Two channels of two bytes each. It sizes the payload and turns sent bytes back into frames, so
// both uses must agree with toStereo.
constexpr std::size_t bytesPerStereoFrame = 4;
constexpr Duration reportInterval = 5s;

/// The samples of one channel among the bytes of a buffer.
template <class Sample>
struct Channel {
    // Only a view, so the audio buffer must outlive the channel.
    ByteView plane;
    std::size_t position = 0;
    std::size_t samplesPerFrame = 1;

    // The division drops an incomplete last frame: 10 bytes of interleaved 16-bit stereo give 10 /
    // 4 = 2 frames.
    std::size_t frameCount() const { return plane.size() / (samplesPerFrame * sizeof(Sample)); }

    Sample operator[](std::size_t frame) const {
        Sample sample;
        const std::size_t index = frame * samplesPerFrame + position;
        // Copied because the bytes need not be aligned for the sample type. In 16-bit stereo,
        // frame 3 of the right channel is sample 3 * 2 + 1 = 7, at byte 14.
        std::memcpy(&sample, &plane[index * sizeof sample], sizeof sample);
        return sample;
    }
};

/// Mono sound has the same channel at every index.
template <class Sample>
Channel<Sample> channelOf(const AudioBuffer& buffer, std::size_t index) {
    if (!buffer.format.isInterleaved && buffer.planes.size() > 1) return {buffer.planes[index]};
    const auto channelCount = static_cast<std::size_t>(buffer.format.channelCount);
    // With one channel, index 1 is clamped to 0, so both sides get the same sound. With six,
    // positions 0 and 1 are read and the other four skipped. The count must be at least 1, or the
    // subtraction would wrap; convertSampleBuffer sees to that.
    return {buffer.planes.front(), std::min(index, channelCount - 1), channelCount};
}

std::int16_t toInteger(std::int16_t sample) {
    return sample;
}

std::int16_t toInteger(float sample) {
    constexpr std::int16_t loudest = 32'767;
    // 0.5 becomes 16383, and -1 or less becomes -32767. NaN fails the comparison and gives the
    // loudest value, so it never reaches the cast, where it would be undefined.
    return sample < 1 ? static_cast<std::int16_t>(std::max(sample, -1.0F) * loudest) : loudest;
}

template <class Sample>
std::optional<Bytes> toStereo(const AudioBuffer& buffer) {
    const auto left = channelOf<Sample>(buffer, 0);
    const auto right = channelOf<Sample>(buffer, 1);
    // Planes of unequal length are cut to the shorter one, so neither channel is read past its
    // end.
    const std::size_t frameCount = std::min(left.frameCount(), right.frameCount());
    if (frameCount == 0) return std::nullopt;

    Bytes payload(frameCount * bytesPerStereoFrame);
    auto out = payload.begin();
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        // Left comes before right and the low byte before the high one, whatever the host's byte
        // order: 0x1234 is written as 34 12.
        for (const std::int16_t sample : {toInteger(left[frame]), toInteger(right[frame])}) {
            *out++ = static_cast<std::uint8_t>(sample);
            *out++ = static_cast<std::uint8_t>(sample >> 8);
        }
    }
    return payload;
}

}  // namespace

std::optional<Bytes> PavoAudioEncoder::convertSampleBuffer(const AudioBuffer& buffer) {
    const AudioFormat& format = buffer.format;
    if (format.channelCount <= 0 || buffer.planes.empty()) return std::nullopt;
    if (format.isFloat) return toStereo<float>(buffer);
    if (format.bitsPerChannel == 16 && format.isInterleaved) return toStereo<std::int16_t>(buffer);
    return std::nullopt;
}

void PavoAudioEncoder::recordTransmit(std::size_t byteCount, bool sent,
                                      std::string_view transportName, std::int64_t pendingBytes) {
    const auto state = diagnostics_.lock();
    const Instant now = clock_.now();
    // The gap is the time between two calls, whether or not the packets were sent. The first call
    // has nothing to compare with.
    if (const auto previous = std::exchange(state->lastCaptureTime, now)) {
        state->maximumCaptureGap = std::max(state->maximumCaptureGap, now - *previous);
    }
    if (sent) {
        // For example, 1920 bytes are 480 frames.
        state->sentFrames += byteCount / bytesPerStereoFrame;
    } else {
        state->droppedPackets += 1;
    }

    // The first call reports at once, since no report time is set yet.
    if (state->lastReportTime && now - *state->lastReportTime < reportInterval) return;
    state->lastReportTime = now;
    // The largest gap starts afresh with each report, while the frame and packet counts go on as
    // totals.
    const std::chrono::duration<double, std::milli> gap =
        std::exchange(state->maximumCaptureGap, {});
    logger.info(
        "Audio TX transport={} sentFrames={} droppedPackets={} pendingBytes={} "
        "maxCaptureGapMs={:f}",
        transportName, state->sentFrames, state->droppedPackets, pendingBytes, gap.count());
}

}  // namespace pavo
