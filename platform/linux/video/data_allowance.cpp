/*
 * Keeps a balance of bytes that grows with time up to a cap.
 */
#include "platform/linux/video/data_allowance.h"

#include <algorithm>

namespace pavo {

void DataAllowance::advanceTo(Seconds time) {
    const Seconds elapsed = std::max(time - time_.value_or(time), Seconds::zero());
    bytes_ = std::min(bytes_ + earnedIn(elapsed), burst());
    time_ = time;
}

double DataAllowance::burst() const {
    // With a limit of 1000 bytes in 1 s and 600 earned in it, the burst is 400.
    return static_cast<double>(rate_.limitBytes) - earnedIn(rate_.limitWindow);
}

Duration DataAllowance::timeUntil(double bytes) const {
    return std::chrono::ceil<Duration>(Seconds(std::max(bytes - bytes_, 0.0) / bytesPerSecond()));
}

}  // namespace pavo
