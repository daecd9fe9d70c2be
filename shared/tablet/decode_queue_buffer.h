#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "shared/protocol/packet.h"

namespace pavo {

/// The video packets that wait for the tablet's decoder. On overflow it skips ahead to the newest
/// keyframe; with none to skip to, it empties itself and takes nothing until one comes. Not
/// thread-safe.
class PavoDecodeQueueBuffer {
public:
    struct EnqueueResult {
        bool hasPending = false;
        /// Set once for each wait: the owner asks the host for a keyframe.
        bool needsKeyframeRequest = false;
        std::size_t droppedCount = 0;

        bool operator==(const EnqueueResult&) const = default;
    };

    /// The limit is at least 1.
    explicit PavoDecodeQueueBuffer(int limit);

    EnqueueResult enqueue(PavoPacket packet);
    std::optional<PavoPacket> dequeue();
    void reset();

    std::size_t limit() const { return limit_; }
    const std::deque<PavoPacket>& pendingPackets() const { return pendingPackets_; }
    bool awaitingKeyframe() const { return awaitingKeyframe_; }

private:
    EnqueueResult shedOverflow();

    std::size_t limit_;
    std::deque<PavoPacket> pendingPackets_;
    bool awaitingKeyframe_ = false;
};

}  // namespace pavo
