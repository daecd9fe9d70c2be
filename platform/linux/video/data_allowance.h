#pragma once

#include <optional>

#include "platform/compression.h"

namespace pavo {

/// The bytes that a stream may send now. They accrue in real time at the average rate, up to the
/// burst, and a frame that takes more leaves a debt.
class DataAllowance {
public:
    explicit DataAllowance(const DataRate& rate) : rate_(rate), bytes_(burst()) {}

    void setRate(const DataRate& rate) { rate_ = rate; }
    void advanceTo(Seconds time);
    void spend(double bytes) { bytes_ -= bytes; }

    double bytes() const { return bytes_; }
    double earnedIn(Seconds time) const { return bytesPerSecond() * time.count(); }

    /// What can be sent at once, on top of the average rate, without passing the limit.
    double burst() const;

    Duration timeUntil(double bytes) const;

private:
    double bytesPerSecond() const { return static_cast<double>(rate_.averageBitsPerSecond) / 8; }

    DataRate rate_;
    double bytes_;
    std::optional<Seconds> time_;
};

}  // namespace pavo
