#include "platform/linux/video/rate_control.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

/// Beyond this text cannot be read, so the frame rate gives way first.
constexpr int coarsestLegibleQuantiser = 42;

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
    return frame_.quantiser = quantiser;
}

std::optional<int> RateControl::secondAttempt(double bytes) {
    const bool isMostlyNew = frame_.isKeyframe || frame_.detail.changed > frame_.detail.total / 2;
    const bool isFarTooLarge = bytes > allowance_.bytes() + allowance_.burst();
    if (!isMostlyNew || !isFarTooLarge || frame_.quantiser >= coarsestLegibleQuantiser) {
        return std::nullopt;
    }
    const double halvings = std::log2(bytes / allowance_.burst());
    const int steps = static_cast<int>(std::ceil(halvings * quantiserStepsPerHalving));
    frame_.isKeyframe = true;
    frame_.quantiser =
        std::clamp(frame_.quantiser + steps, finestWithin(allowance_.burst()), coarsestQuantiser);
    return frame_.quantiser;
}

Duration RateControl::recordFrame(double bytes) {
    const auto& [total, changed] = frame_.detail;
    if (!frame_.isKeyframe && changed > 0) {
        const double ofChange = std::max(bytes - sharpeningBytes(frame_.quantiser), 0.0);
        motionCost_ = (motionCost_ + ofChange / (changed * bytesPerDetail(frame_.quantiser))) / 2;
    }
    coarseDetail_ = frame_.isKeyframe ? total : std::min(coarseDetail_ + changed, total);
    if (!isCoarse()) coarseDetail_ = 0;

    allowance_.spend(bytes);
    return allowance_.timeUntil(frame_.isOverTarget ? std::min(bytes, allowance_.burst()) : 0);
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
           sharpeningBytes(quantiser);
}

/// For what stands still, and was coarser than `quantiser` in the frame before.
double RateControl::sharpeningBytes(int quantiser) const {
    const double standing = std::max(coarseDetail_ - frame_.detail.changed, 0.0);
    return standing * std::max(bytesPerDetail(quantiser) - bytesPerDetail(quantiser_), 0.0);
}

int RateControl::finestWithin(double bytes) const {
    int quantiser = finestQuantiser;
    while (quantiser < coarsestQuantiser && expectedBytes(quantiser) > std::max(bytes, 0.0)) {
        ++quantiser;
    }
    return quantiser;
}

}  // namespace pavo
