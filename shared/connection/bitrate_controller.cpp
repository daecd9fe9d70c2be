#include "shared/connection/bitrate_controller.h"

#include <algorithm>

namespace pavo {
namespace {

using Sample = PavoBitrateController::Sample;
using Decision = PavoBitrateController::Decision;

constexpr std::int64_t nearlyEmptyBytes = 120'000;
constexpr int cooldownTicks = 2;
constexpr int starvedAfterTicks = 8;

/// Beyond these a link counts as congested.
struct Thresholds {
    std::int64_t rttMs;
    std::int64_t pendingBytes;
};

Thresholds thresholdsOf(const Sample& sample) {
    switch (sample.transport) {
        case PavoTransportType::usb: return {15, 1'500'000};
        case PavoTransportType::wifi: return {90, 650'000};
        case PavoTransportType::tailscale:
        case PavoTransportType::vpn: break;
    }
    return {250, 600'000};
}

int floorOf(const Sample& sample) {
    return minMbps(sample.quality, sample.transport);
}

/// A nearly empty send queue excuses a somewhat raised round trip: that delay is not ours.
bool isHealthy(const Sample& sample) {
    const Thresholds limit = thresholdsOf(sample);
    const bool isExcused = sample.pendingBytes <= nearlyEmptyBytes;
    const std::int64_t allowedRttMs = isExcused ? limit.rttMs * 8 / 5 : limit.rttMs;
    return sample.rttMs <= allowedRttMs && sample.drops <= 0 &&
           sample.pendingBytes <= limit.pendingBytes;
}

bool isSevere(const Sample& sample) {
    return sample.rttMs >= 3 * thresholdsOf(sample).rttMs;
}

bool isStarving(const Sample& sample) {
    return sample.pendingBytes >= thresholdsOf(sample).pendingBytes &&
           sample.currentBitrateMbps <= floorOf(sample);
}

}  // namespace

Decision PavoBitrateController::decide(const Sample& sample) {
    if (backoffCooldownTicks_ > 0) --backoffCooldownTicks_;
    return isHealthy(sample) ? afterHealthyTick(sample) : afterCongestedTick(sample);
}

Decision PavoBitrateController::afterHealthyTick(const Sample& sample) {
    congestionTicks_ = 0;
    starvationTicks_ = 0;
    ++healthyTicks_;

    const int ceiling = maxMbps(sample.quality, sample.transport, sample.isProMotion);
    if (sample.currentBitrateMbps >= ceiling) return Hold{};
    const auto raisedBy = [&](int step) {
        return std::min(sample.currentBitrateMbps + step, ceiling);
    };

    // Winding the count back after a large step spaces those steps two ticks apart.
    if (!isAutomatic(sample.quality)) {
        if (healthyTicks_ < 4) return Hold{};
        healthyTicks_ = 2;
        return SetBitrate{raisedBy(4), Reason::manualRecovery};
    }
    if (healthyTicks_ < 2) return Hold{};
    if (healthyTicks_ < 5) return SetBitrate{raisedBy(3), Reason::autoRampUp, ceiling};
    healthyTicks_ = 3;
    return SetBitrate{raisedBy(4), Reason::autoRampUp, ceiling};
}

Decision PavoBitrateController::afterCongestedTick(const Sample& sample) {
    ++congestionTicks_;
    healthyTicks_ = 0;
    starvationTicks_ = isStarving(sample) ? starvationTicks_ + 1 : 0;

    if (starvationTicks_ >= starvedAfterTicks) {
        starvationTicks_ = 0;
        return AbortStarved{sample.pendingBytes, sample.currentBitrateMbps};
    }
    return isAutomatic(sample.quality) ? backOff(sample) : cutInEmergency(sample);
}

Decision PavoBitrateController::backOff(const Sample& sample) {
    // The last cut needs a tick to show in the round trip; dropped frames cannot wait for that.
    const bool hasDrops = sample.drops > 0;
    if (!hasDrops && backoffCooldownTicks_ > 0) return Hold{};

    const double factor = hasDrops ? 0.78 : isSevere(sample) ? 0.65 : 0.85;
    const int lowered = static_cast<int>(sample.currentBitrateMbps * factor);
    return lowerTo(std::max(floorOf(sample), lowered), Reason::autoBackoff, sample);
}

Decision PavoBitrateController::cutInEmergency(const Sample& sample) {
    const std::int64_t pendingLimit = thresholdsOf(sample).pendingBytes;
    const bool isDeep =
        isSevere(sample) || (sample.drops >= 3 && sample.pendingBytes > pendingLimit);
    const bool isEmergency = isDeep || sample.drops > 0 || sample.pendingBytes > pendingLimit / 2;
    if (congestionTicks_ < 2 || !isEmergency) return Hold{};

    congestionTicks_ = 0;
    const int current = sample.currentBitrateMbps;
    const int lowered = isDeep ? std::max({6, floorOf(sample) / 2, current * 2 / 3})
                               : std::max(floorOf(sample), current * 4 / 5);
    return lowerTo(lowered, Reason::manualEmergency, sample);
}

Decision PavoBitrateController::lowerTo(int bitrateMbps, Reason reason, const Sample& sample) {
    if (bitrateMbps >= sample.currentBitrateMbps) return Hold{};
    backoffCooldownTicks_ = cooldownTicks;
    return SetBitrate{bitrateMbps, reason};
}

}  // namespace pavo
