#pragma once

#include <cstdint>

#include "platform/guarded.h"
#include "shared/protocol/packet.h"

namespace pavo {

/// Bounds the media bytes handed to the network and not yet sent, so a slow link drops frames here
/// instead of queueing seconds of them. Thread-safe.
class PavoMediaBudget {
public:
    /// `maximumBytes` is for video; audio has a small budget of its own.
    explicit PavoMediaBudget(std::int64_t maximumBytes);

    /// Counts the bytes as queued if they may be sent. Once a video frame has been refused, only a
    /// keyframe gets through, as the frames between could not be decoded. Packets that are not
    /// media always pass, uncounted.
    bool admit(PavoPacketType type, bool isKeyframe, std::int64_t bytes);

    /// Gives back the bytes of a packet that was sent or discarded.
    void release(std::int64_t bytes, bool isAudio);

    std::int64_t totalQueuedBytes() const;

    /// The refusals since the previous call.
    std::int64_t takeDroppedVideoCount();
    std::int64_t takeDroppedAudioCount();

private:
    struct State {
        std::int64_t queuedBytes = 0;
        std::int64_t queuedAudioBytes = 0;
        bool needsKeyframe = false;
        std::int64_t droppedVideoCount = 0;
        std::int64_t droppedAudioCount = 0;
    };

    bool admitVideo(bool isKeyframe, std::int64_t bytes);
    bool admitAudio(std::int64_t bytes);

    const std::int64_t maximumBytes_;
    const std::int64_t maximumAudioBytes_;
    Guarded<State> state_;
};

}  // namespace pavo
