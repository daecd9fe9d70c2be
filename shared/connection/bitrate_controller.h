#pragma once

#include <cstdint>
#include <variant>

#include "shared/protocol/transport_type.h"
#include "shared/settings/stream_quality.h"

namespace pavo {

/// Turns each second's statistics into a bitrate decision. With the automatic quality the bitrate
/// follows the network between floor and ceiling; any other is a ceiling that is left only in an
/// emergency. It keeps no clock: a call is a tick.
class PavoBitrateController {
public:
    struct Sample {
        std::int64_t drops = 0;  ///< Frames dropped since the previous tick.
        std::int64_t pendingBytes = 0;
        std::int64_t rttMs = 0;
        PavoTransportType transport = PavoTransportType::wifi;
        StreamQuality quality = StreamQuality::automatic;
        bool isProMotion = false;
        int currentBitrateMbps = 0;
    };

    enum class Reason { autoRampUp, autoBackoff, manualEmergency, manualRecovery };

    struct Hold {
        bool operator==(const Hold&) const = default;
    };

    struct SetBitrate {
        int newBitrateMbps = 0;
        Reason reason = Reason::autoRampUp;
        int targetMax = 0;  ///< The ceiling in force, with `autoRampUp` only.

        bool operator==(const SetBitrate&) const = default;
    };

    /// The link cannot carry even the lowest bitrate.
    struct AbortStarved {
        std::int64_t pendingBytes = 0;
        int bitrateMbps = 0;

        bool operator==(const AbortStarved&) const = default;
    };

    using Decision = std::variant<Hold, SetBitrate, AbortStarved>;

    Decision decide(const Sample& sample);
    void reset() { *this = {}; }

    /// The congested ticks in a row, up to the last decision.
    std::int64_t congestionTicks() const { return congestionTicks_; }

private:
    Decision afterHealthyTick(const Sample& sample);
    Decision afterCongestedTick(const Sample& sample);
    Decision backOff(const Sample& sample);
    Decision cutInEmergency(const Sample& sample);
    Decision lowerTo(int bitrateMbps, Reason reason, const Sample& sample);

    std::int64_t congestionTicks_ = 0;
    std::int64_t healthyTicks_ = 0;
    int backoffCooldownTicks_ = 0;
    int starvationTicks_ = 0;
};

}  // namespace pavo
