#include "platform/linux/video/rate_control.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

/// Beyond this text cannot be read, so the frame rate gives way first.
constexpr int coarsestLegibleQuantiser = 42;
constexpr int coarsestQuantiser = 51;

/// Measured on text, for both codecs. What other pictures cost is learnt as they move.
constexpr double bytesPerDetailAtFinest = 0.0115;
constexpr double quantiserStepsPerHalving = 12;

/// The rest of the allowance absorbs the error of the estimate.
constexpr double largestShareOfAllowance = 0.9;

/// A finer quantiser also sharpens all that has moved, at a price that is hard to foresee.
constexpr int largestRefinementInMotion = 2;

constexpr Seconds longestPauseInMotion = 250ms;

double bytesPerDetail(int quantiser) {
    return bytesPerDetailAtFinest *
           std::exp2((RateControl::finestQuantiser - quantiser) / quantiserStepsPerHalving);
}

}  // namespace

int RateControl::chooseQuantiser(Detail detail, Seconds time, bool isKeyframe) {
    const bool isMoving = !isKeyframe && continuesMotion(detail, time);
    if (!isMoving) motionCost_ = 1;
    allowance_.advanceTo(time);
    const double target = targetBytes(isMoving, time - frame_.time);
    quantiser_ = frame_.quantiser;
    frame_ = {detail, time, isKeyframe};

    int quantiser = finestWithin(target);
    if (quantiser > coarsestLegibleQuantiser) {
        quantiser = std::max(coarsestLegibleQuantiser, finestWithin(allowance_.burst()));
        frame_.isOverTarget = isMoving;
    }
    if (isMoving) {
        quantiser = std::max(quantiser, quantiser_ - largestRefinementInMotion);
    } else if (!isKeyframe && detail.changed == 0) {
        // A still picture gets sharper with every frame, so that its sharpening comes to an end.
        quantiser = std::max(std::min(quantiser, quantiser_ - 1), finestQuantiser);
    }
    frame_.quantiser = quantiser;
    unended_.push_back(frame_);
    return quantiser;
}

std::optional<int> RateControl::secondAttempt(double bytes) {
    const Frame& oldest = unended_.front();
    const bool isMostlyNew = oldest.isKeyframe || oldest.detail.changed > oldest.detail.total / 2;
    const bool isFarTooLarge = bytes > allowance_.bytes() + allowance_.burst();
    if (!isMostlyNew || !isFarTooLarge || oldest.quantiser >= coarsestLegibleQuantiser) {
        return std::nullopt;
    }
    const double halvings = std::log2(bytes / allowance_.burst());
    const int steps = static_cast<int>(std::ceil(halvings * quantiserStepsPerHalving));
    frame_.isKeyframe = true;
    frame_.quantiser =
        std::clamp(oldest.quantiser + steps, finestWithin(allowance_.burst()), coarsestQuantiser);
    unended_ = {frame_};
    return frame_.quantiser;
}

/// The repeat is not the frame that later ones are measured against: that stays the last frame of
/// a new picture.
int RateControl::repeatLastFrame(Seconds time) {
    allowance_.advanceTo(time);
    Frame repeat = frame_;
    repeat.detail.changed = 0;
    repeat.time = time;
    repeat.isKeyframe = false;
    repeat.isOverTarget = false;
    unended_.push_back(repeat);
    return repeat.quantiser;
}

Duration RateControl::recordFrame(double bytes) {
    const Frame frame = unended_.front();
    unended_.pop_front();
    const auto& [total, changed] = frame.detail;
    if (!frame.isKeyframe && changed > 0) {
        const double sharpening = sharpeningBytes(frame, frame.quantiser, endedQuantiser_);
        const double ofChange = std::max(bytes - sharpening, 0.0);
        motionCost_ = (motionCost_ + ofChange / (changed * bytesPerDetail(frame.quantiser))) / 2;
    }
    endedQuantiser_ = frame.quantiser;
    coarseDetail_ = frame.isKeyframe ? total : std::min(coarseDetail_ + changed, total);
    if (frame.quantiser == finestQuantiser) coarseDetail_ = 0;

    allowance_.spend(bytes);
    return allowance_.timeUntil(frame.isOverTarget ? std::min(bytes, allowance_.burst()) : 0);
}

/// Motion that has just begun or grown may be of any kind, so it is taken to be as dear as a
/// keyframe. If it is a scroll, little is lost: what moved stays as sharp as it was.
bool RateControl::continuesMotion(Detail detail, Seconds time) const {
    return detail.changed > 0 && detail.changed < 2 * frame_.detail.changed &&
           time - frame_.time < longestPauseInMotion;
}

/// In motion half of what has been saved is left for the next frame, which evens out the quality.
double RateControl::targetBytes(bool isMoving, Seconds sinceLastFrame) const {
    const double most = allowance_.bytes() * largestShareOfAllowance;
    if (!isMoving) return most;
    return std::min(std::max(allowance_.bytes() / 2, allowance_.earnedIn(sinceLastFrame)), most);
}

double RateControl::expectedBytes(int quantiser) const {
    if (frame_.isKeyframe) return frame_.detail.total * bytesPerDetail(quantiser);
    return frame_.detail.changed * motionCost_ * bytesPerDetail(quantiser) +
           sharpeningBytes(frame_, quantiser, quantiser_);
}

/// For what stands still in `frame`, and was coarser than `quantiser` in the frame before.
double RateControl::sharpeningBytes(const Frame& frame, int quantiser,
                                    int previousQuantiser) const {
    const double standing = std::max(coarseDetail_ - frame.detail.changed, 0.0);
    return standing * std::max(bytesPerDetail(quantiser) - bytesPerDetail(previousQuantiser), 0.0);
}

int RateControl::finestWithin(double bytes) const {
    int quantiser = finestQuantiser;
    while (quantiser < coarsestQuantiser && expectedBytes(quantiser) > std::max(bytes, 0.0)) {
        ++quantiser;
    }
    return quantiser;
}

}  // namespace pavo
