/*
 * Queues packets for the decoder in order of arrival and drops whole runs when it falls behind.
 * `enqueue` refuses packets during a wait, and otherwise appends and lets `shedOverflow` cut the
 * queue if it is too long. The queue stays empty for as long as `awaitingKeyframe_` is set.
 */
#include "shared/tablet/decode_queue_buffer.h"

#include <algorithm>

namespace pavo {
namespace {

bool isKeyframe(const PavoPacket& packet) {
    return packet.has(PavoPacketFlags::keyframe);
}

}  // namespace

PavoDecodeQueueBuffer::PavoDecodeQueueBuffer(int limit) : limit_(std::max(limit, 1)) {}

PavoDecodeQueueBuffer::EnqueueResult PavoDecodeQueueBuffer::enqueue(PavoPacket packet) {
    if (awaitingKeyframe_ && !isKeyframe(packet)) return {.droppedCount = 1};
    awaitingKeyframe_ = false;
    pendingPackets_.push_back(std::move(packet));
    // The new packet is already in the queue, so it can itself be the keyframe to skip to.
    if (pendingPackets_.size() > limit_) return shedOverflow();
    return {.hasPending = true};
}

std::optional<PavoPacket> PavoDecodeQueueBuffer::dequeue() {
    if (pendingPackets_.empty()) return std::nullopt;
    auto packet = std::move(pendingPackets_.front());
    pendingPackets_.pop_front();
    return packet;
}

void PavoDecodeQueueBuffer::reset() {
    pendingPackets_.clear();
    awaitingKeyframe_ = false;
}

// The queue is just one packet over its limit, so any keyframe but the oldest packet makes room.
PavoDecodeQueueBuffer::EnqueueResult PavoDecodeQueueBuffer::shedOverflow() {
    auto keyframe = pendingPackets_.size() - 1;
    while (keyframe > 0 && !isKeyframe(pendingPackets_[keyframe])) --keyframe;

    // With a limit of 3, K P K P stops at index 2 and drops two packets. K P P P reaches 0 and
    // drops all four, since keeping the leading keyframe would free no room.
    awaitingKeyframe_ = keyframe == 0;
    const auto droppedCount = awaitingKeyframe_ ? pendingPackets_.size() : keyframe;
    pendingPackets_.erase(pendingPackets_.begin(), pendingPackets_.begin() + droppedCount);
    return {.hasPending = !awaitingKeyframe_,
            .needsKeyframeRequest = awaitingKeyframe_,
            .droppedCount = droppedCount};
}

}  // namespace pavo
