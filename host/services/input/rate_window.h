#pragma once

#include <optional>

#include "platform/clock.h"

namespace pavo {

/// Admits a number of events per second. A window opens with the first event after the last one has
/// run out.
class RateWindow {
public:
    explicit RateWindow(int limit) : limit_(limit) {}

    bool admit(Instant now) {
        if (!start_ || now - *start_ >= 1s) {
            start_ = now;
            count_ = 0;
        }
        return ++count_ <= limit_;
    }

private:
    int limit_;
    int count_ = 0;
    std::optional<Instant> start_;
};

}  // namespace pavo
