#include "host/services/capture/frame_pacer.h"

#include <algorithm>

namespace pavo {
namespace {

constexpr int framesOutAtMost = 2;

/// Each new time counts for a quarter, so that the estimates follow a scene that changes within a
/// few frames.
Duration smoothed(const std::optional<Duration>& estimate, Duration sample) {
    return estimate ? *estimate + (sample - *estimate) / 4 : sample;
}

Duration intervalAt(int fps) {
    return Duration(1s) / std::max(fps, 1);
}

}  // namespace

FramePacer::FramePacer(Scheduler& scheduler, int fps, std::function<void()> onTurn)
    : scheduler_(scheduler), onTurn_(std::move(onTurn)), interval_(intervalAt(fps)) {}

/// The next turn's place was an old interval after the last; now it is a new one after it.
void FramePacer::setFps(int fps) {
    const Duration interval = intervalAt(fps);
    nextTurn_ += interval - interval_;
    interval_ = interval;
}

void FramePacer::holdUntil(Instant until) {
    holdEnd_ = until;
    framesHeld_ = framesOut_;
    giveTurnIfDue();
}

void FramePacer::requestTurn() {
    isTurnWanted_ = true;
    giveTurnIfDue();
}

Handle FramePacer::beginFrame() {
    const Instant now = scheduler_.now();
    captureTime_ = smoothed(captureTime_, now - turnTime_);
    if (framesOut_++ == 0) encodingSince_ = now;

    // The schedule goes by the turns, not by the frames that begin some milliseconds after them,
    // or that time would be lost from every frame. A turn later than its place starts the schedule
    // again from itself, so a pause is never made up for.
    nextTurn_ = std::max(nextTurn_, turnTime_) + interval_;
    return Handle(
        lifetime_.guard([this] { scheduler_.post(lifetime_.guard([this] { endFrame(); })); }));
}

void FramePacer::endFrame() {
    const Instant now = scheduler_.now();
    if (framesHeld_ > 0) {
        --framesHeld_;
    } else {
        encodeTime_ = smoothed(encodeTime_, now - encodingSince_);
    }
    encodingSince_ = now;
    framesOut_ -= 1;
    giveTurnIfDue();
}

/// With a frame out, the next turn comes as long before the encoder is expected to let go of it as
/// a capture takes, and a quarter of an encoding sooner still: the encoder's times vary, and a
/// picture that waits a moment costs less than an encoder that does. Without times to go by, the
/// turn waits for the frame to be let go of.
std::optional<Instant> FramePacer::earliestTurn() const {
    // A turn may come up to half an interval before its place. A screen that draws at the frame
    // rate, a little late now and then, has each drawing captured as it comes, where a strict
    // schedule would wait out the latest drawing's lateness for every one after it.
    const Instant onSchedule = std::max(nextTurn_ - interval_ / 2, holdEnd_);
    if (framesOut_ == 0) return onSchedule;
    if (framesOut_ >= framesOutAtMost || !captureTime_ || !encodeTime_) return std::nullopt;
    const Duration margin = *encodeTime_ / 4;
    return std::max(onSchedule, encodingSince_ + *encodeTime_ - *captureTime_ - margin);
}

void FramePacer::giveTurnIfDue() {
    if (!isTurnWanted_) return;
    const auto turn = earliestTurn();
    if (!turn) return;
    if (const Duration wait = *turn - scheduler_.now(); wait > Duration::zero()) {
        timer_ = scheduler_.after(wait, [this] { giveTurnIfDue(); });
        return;
    }
    isTurnWanted_ = false;
    timer_.reset();
    turnTime_ = scheduler_.now();
    const auto onTurn = onTurn_;
    onTurn();
}

}  // namespace pavo
