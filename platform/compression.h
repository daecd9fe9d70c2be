#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/picture.h"

namespace pavo {

/// H.264 in its High profile, HEVC in its Main profile.
enum class VideoCodec { h264, hevc };

/// Both hold in real time, however seldom the frames come.
struct DataRate {
    std::int64_t averageBitsPerSecond = 0;

    /// No `limitWindow` holds more than this.
    std::int64_t limitBytes = 0;
    Seconds limitWindow{};

    bool operator==(const DataRate&) const = default;
};

struct CompressionSettings {
    VideoCodec codec = VideoCodec::h264;
    Size size;
    int expectedFps = 0;
    DataRate rate;

    /// A frame is a keyframe once either has passed since the last one.
    int maxKeyframeInterval = 0;
    Seconds maxKeyframeIntervalDuration{};
};

/// NAL units without start codes or lengths, valid until the session is next used.
struct CompressedFrame {
    /// Of the picture that it shows.
    Seconds presentationTime{};
    bool isKeyframe = false;

    /// On keyframes only.
    std::vector<ByteView> parameterSets;
    std::vector<ByteView> slices;

    /// The data rate cost detail, which compressing the same picture again would add.
    bool isCoarse = false;

    /// The frame went beyond the data rate, which holds only if the next one waits this long.
    Duration overrun{};
};

/// Compresses in real time: speed before quality, no frame held back or reordered, BT.709
/// signalled, and keyframes that decode on their own. For one thread at a time.
class CompressionSession {
public:
    virtual ~CompressionSession() = default;

    /// `picture` has the session's size. Its frame comes back from this very call; nothing comes
    /// back when it could not be compressed, and the next frame is then a keyframe.
    virtual std::optional<CompressedFrame> compress(const Picture& picture,
                                                    Seconds presentationTime,
                                                    bool forceKeyframe) = 0;

    /// Holds from the next frame on.
    virtual void setRate(const DataRate& rate) = 0;
};

struct CompressionError : std::runtime_error {
    explicit CompressionError(int status)
        : std::runtime_error("cannot create a compression session"), status(status) {}

    int status;
};

class Compression {
public:
    virtual ~Compression() = default;

    /// Throws `CompressionError`.
    virtual std::unique_ptr<CompressionSession> createSession(
        const CompressionSettings& settings) = 0;
};

}  // namespace pavo
