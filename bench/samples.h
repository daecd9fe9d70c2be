#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/clock.h"

namespace pavo::bench {

using Milliseconds = std::chrono::duration<double, std::milli>;

/// The times that one thing took. Without any, every figure is not a number, and meets no target.
class Samples {
public:
    void add(Milliseconds time) { times_.insert(std::ranges::upper_bound(times_, time), time); }
    void add(const Samples& more) {
        for (const Milliseconds time : more.times_) add(time);
    }

    Milliseconds median() const { return quantile(0.5); }
    Milliseconds p99() const { return quantile(0.99); }
    Milliseconds worst() const { return quantile(1); }
    std::size_t count() const { return times_.size(); }

private:
    Milliseconds quantile(double share) const {
        if (times_.empty()) return Milliseconds(std::numeric_limits<double>::quiet_NaN());
        return times_[std::lround(std::ceil(share * static_cast<double>(times_.size()))) - 1];
    }

    std::vector<Milliseconds> times_;
};

/// The middle one of the figures that rounds of one measurement gave: a machine whose speed drifts
/// moves them all, and the host and its references alike when their rounds take turns.
template <class Figure>
Figure medianOf(std::vector<Figure> figures) {
    if (figures.empty()) return Figure(std::numeric_limits<double>::quiet_NaN());
    const auto middle = figures.begin() + static_cast<std::ptrdiff_t>(figures.size() / 2);
    std::ranges::nth_element(figures, middle);
    return *middle;
}

/// The stretch of time that a measurement covers.
struct Period {
    Instant begin;
    Instant end;

    bool contains(Instant time) const { return time >= begin && time < end; }
    double seconds() const { return Seconds(end - begin).count(); }
};

inline Instant now() {
    return Clock().now();
}

}  // namespace pavo::bench
