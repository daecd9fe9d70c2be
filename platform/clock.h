#pragma once

#include <chrono>

namespace pavo {

using namespace std::chrono_literals;

using Duration = std::chrono::steady_clock::duration;
using Instant = std::chrono::steady_clock::time_point;
using Seconds = std::chrono::duration<double>;

/// A date, as the wire and the keyring hold it: seconds since 1970, with their fraction.
using WallTime = std::chrono::time_point<std::chrono::system_clock, Seconds>;

/// The system's two clocks, which a test replaces with a manual one. Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;

    /// For measuring and waiting: never jumps.
    virtual Instant now() const { return std::chrono::steady_clock::now(); }

    /// For dates that are stored or sent: follows the user's clock, backwards too.
    virtual WallTime wallTime() const { return std::chrono::system_clock::now(); }
};

}  // namespace pavo
