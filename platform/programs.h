#pragma once

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace pavo {

struct ProgramLimits {
    /// After this long the program is asked to end.
    Duration runTime{};

    /// The wait for it to do so before it is killed, and the wait for the rest of its output.
    Duration grace{};

    /// A program that prints more is killed, and its output dropped.
    std::size_t outputBytes = 0;
};

struct ProgramResult {
    /// Standard output, also of a run that timed out. Empty when the program did not start.
    std::string output;
    bool hasTimedOut = false;
};

/// Runs other programs for what they print. Thread-safe.
class Programs {
public:
    virtual ~Programs() = default;

    virtual bool exists(const std::filesystem::path& program) const = 0;

    /// Blocks until the program has ended, and leaves none of its children behind. No shell is
    /// involved. A stop request kills it at once.
    virtual ProgramResult run(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const ProgramLimits& limits, std::stop_token stop) = 0;
};

}  // namespace pavo
