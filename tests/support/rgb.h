/*
 * A colour for test assertions, compared exactly or by distance and printed readably when a check
 * fails.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace pavo::test {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    /// The largest difference in any channel.
    int distanceTo(Rgb other) const {
        // From (10, 20, 30) to (13, 18, 30) the channels differ by 3, 2 and 0, which gives 3.
        return std::max({std::abs(red - other.red), std::abs(green - other.green),
                         std::abs(blue - other.blue)});
    }

    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, Rgb colour) {
    return out << "rgb(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}

}  // namespace pavo::test
