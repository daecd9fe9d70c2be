#pragma once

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
    static constexpr int coarsestQuantiser = 51;

    explicit RateControl(const DataRate& rate) : allowance_(rate) {}

    void setRate(const DataRate& rate) { allowance_.setRate(rate); }

    /// Begins a frame, at the time of its picture.
    int chooseQuantiser(Detail detail, Seconds time, bool isKeyframe);

    /// Something when the frame came out far too large, as when scrolling gives way to another
    /// window: it should be thrown away for a keyframe with this quantiser.
    std::optional<int> secondAttempt(double bytes);

    /// Ends the frame, and tells how long the next should wait.
    Duration recordFrame(double bytes);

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
    double sharpeningBytes(int quantiser) const;
    int finestWithin(double bytes) const;

    DataAllowance allowance_;
    Frame frame_;

    /// Of the frame before `frame_`.
    int quantiser_ = finestQuantiser;

    /// The detail that has changed since a frame last had the finest quantiser.
    double coarseDetail_ = 0;

    /// What changes are costing against what their detail would cost in a keyframe.
    double motionCost_ = 1;
};

}  // namespace pavo
