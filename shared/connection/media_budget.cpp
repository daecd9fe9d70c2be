/*
 * Keeps separate counts of unsent video and audio bytes under one lock. An admitted packet adds
 * its bytes and a later release takes them off; a refused one adds nothing, so it must not be
 * released. Refusals add up until a take call reads and zeroes them.
 */
#include "shared/connection/media_budget.h"

#include <algorithm>
#include <utility>

namespace pavo {
namespace {

/// An eighth of a second of sound.
constexpr std::int64_t audioBudgetBytes = 24'000;

}  // namespace

// A negative maximum becomes 0, and audio never gets more than the video maximum.
PavoMediaBudget::PavoMediaBudget(std::int64_t maximumBytes)
    : maximumBytes_(std::max<std::int64_t>(0, maximumBytes)),
      maximumAudioBytes_(std::min(maximumBytes_, audioBudgetBytes)) {}

bool PavoMediaBudget::admit(PavoPacketType type, bool isKeyframe, std::int64_t bytes) {
    if (type != PavoPacketType::video && type != PavoPacketType::audio) return true;
    if (bytes < 0 || std::cmp_greater(bytes, PavoPacketLimits::maxPayloadBytes)) return false;
    return type == PavoPacketType::video ? admitVideo(isKeyframe, bytes) : admitAudio(bytes);
}

bool PavoMediaBudget::admitVideo(bool isKeyframe, std::int64_t bytes) {
    const auto state = state_.lock();
    const bool fits = state->queuedBytes + bytes <= maximumBytes_;
    // A keyframe larger than the whole budget must still get out, or video would never resume.
    const bool isAdmitted =
        isKeyframe ? fits || state->queuedBytes == 0 : fits && !state->needsKeyframe;

    // Any refusal, even of a keyframe, shuts out other frames until a keyframe is admitted. With
    // 1,200,000 of 1,250,000 bytes queued, a plain frame of 100,000 is refused, and so is a
    // following one of 10,000 that would fit.
    state->needsKeyframe = !isAdmitted;
    if (isAdmitted) {
        state->queuedBytes += bytes;
    } else {
        ++state->droppedVideoCount;
    }
    return isAdmitted;
}

bool PavoMediaBudget::admitAudio(std::int64_t bytes) {
    const auto state = state_.lock();
    if (state->queuedAudioBytes + bytes > maximumAudioBytes_) {
        ++state->droppedAudioCount;
        return false;
    }
    state->queuedAudioBytes += bytes;
    return true;
}

void PavoMediaBudget::release(std::int64_t bytes, bool isAudio) {
    const auto state = state_.lock();
    std::int64_t& queued = isAudio ? state->queuedAudioBytes : state->queuedBytes;
    // Clamped so that a negative or too large figure can't raise the count or push it below zero.
    queued -= std::clamp<std::int64_t>(bytes, 0, queued);
}

std::int64_t PavoMediaBudget::totalQueuedBytes() const {
    const auto state = state_.lock();
    return state->queuedBytes + state->queuedAudioBytes;
}

std::int64_t PavoMediaBudget::takeDroppedVideoCount() {
    return std::exchange(state_.lock()->droppedVideoCount, 0);
}

std::int64_t PavoMediaBudget::takeDroppedAudioCount() {
    return std::exchange(state_.lock()->droppedAudioCount, 0);
}

}  // namespace pavo
