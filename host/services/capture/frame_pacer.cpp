#include "host/services/capture/frame_pacer.h"

#include <algorithm>

namespace pavo {

FramePacer::FramePacer(Scheduler& scheduler, int fps, std::function<void()> onTurn)
    : scheduler_(scheduler), onTurn_(std::move(onTurn)) {
    setFps(fps);
}

void FramePacer::setFps(int fps) {
    interval_ = Duration(1s) / std::max(fps, 1);
}

void FramePacer::requestTurn() {
    isTurnWanted_ = true;
    giveTurnIfDue();
}

Handle FramePacer::beginFrame() {
    // A frame begins once its picture is grabbed and converted, some milliseconds after its turn.
    // That time keeps the next turn to the schedule, or it would be lost from every frame. Yet two
    // frames are never closer than half an interval, not even the first two of a motion after a
    // still screen.
    const Duration leeway = interval_ / 2;
    nextTurn_ = std::max(nextTurn_ + interval_, scheduler_.now() + interval_ - leeway);
    isFrameOut_ = true;
    return Handle(
        lifetime_.guard([this] { scheduler_.post(lifetime_.guard([this] { endFrame(); })); }));
}

void FramePacer::endFrame() {
    isFrameOut_ = false;
    giveTurnIfDue();
}

void FramePacer::giveTurnIfDue() {
    if (!isTurnWanted_ || isFrameOut_) return;
    if (const Duration wait = nextTurn_ - scheduler_.now(); wait > Duration::zero()) {
        timer_ = scheduler_.after(wait, [this] { giveTurnIfDue(); });
        return;
    }
    isTurnWanted_ = false;
    const auto onTurn = onTurn_;
    onTurn();
}

}  // namespace pavo
