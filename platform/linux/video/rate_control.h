#pragma once

#include <deque>
#include <optional>

#include "platform/linux/video/data_allowance.h"
#include "platform/linux/video/detail_meter.h"

namespace pavo {

/// Chooses each frame's quantiser: the finest that the data rate leaves room for.
///
/// The rate control of x264 and x265 is made for films. It counts in frames of a fixed duration,
/// while a screen gives frames when it pleases; it loses its bearings on a picture that stands
/// still; and it blurs text beyond reading sooner than let the frame rate fall.
class RateControl {
public:
    static constexpr int finestQuantiser = 20;

    explicit RateControl(const DataRate& rate) : allowance_(rate) {}

    void setRate(const DataRate& rate) { allowance_.setRate(rate); }

    /// Begins a frame. Frames may begin before those begun earlier have ended.
    int chooseQuantiser(Detail detail, Seconds time, bool isKeyframe);

    /// Begins a frame of the same picture as the last one, with the same quantiser, which it tells.
    int repeatLastFrame(Seconds time);

    /// Something when the oldest frame came out far too large, as when scrolling gives way to
    /// another window: it should be thrown away, and every frame begun after it, for a keyframe of
    /// the last picture with this quantiser.
    std::optional<int> secondAttempt(double bytes);

    /// The frames that have begun will never end.
    void abandonFrames() { unended_.clear(); }

    /// Ends the oldest frame that has begun, and tells how long the next should wait.
    Duration recordFrame(double bytes);

    /// Of the frame begun last.
    bool isCoarse() const { return frame_.quantiser > finestQuantiser; }

private:
    struct Frame {
        Detail detail;
        Seconds time{};
        bool isKeyframe = false;
        int quantiser = finestQuantiser;
        bool isOverTarget = false;
    };

    bool continuesMotion(Detail detail, Seconds time) const;
    double targetBytes(bool isMoving, Seconds sinceLastFrame) const;
    double expectedBytes(int quantiser) const;
    double sharpeningBytes(const Frame& frame, int quantiser, int previousQuantiser) const;
    int finestWithin(double bytes) const;

    DataAllowance allowance_;

    /// The frame begun last, and all that have begun and not ended, the oldest first.
    Frame frame_;
    std::deque<Frame> unended_;

    /// Of the frame begun before `frame_`, and of the frame that ended last.
    int quantiser_ = finestQuantiser;
    int endedQuantiser_ = finestQuantiser;

    /// The detail that has changed since a frame last had the finest quantiser.
    double coarseDetail_ = 0;

    /// What changes are costing against what their detail would cost in a keyframe.
    double motionCost_ = 1;
};

}  // namespace pavo
