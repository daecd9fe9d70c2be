#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fmt/core.h>

#include "platform/bytes.h"

namespace pavo::fuzz {

/// The bytes of one run, taken from the front in the parts that a target needs. A part ends at the
/// next record separator (0x1E), which keeps the seeds readable.
class FuzzedInput {
public:
    FuzzedInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    /// 0 once the input is used up.
    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t first = rest_.front();
        rest_ = rest_.subspan(1);
        return first;
    }

    std::string_view part() {
        const std::string_view text = asText(rest_);
        const std::size_t end = std::min(text.find(separator), text.size());
        rest_ = rest_.subspan(std::min(end + 1, rest_.size()));
        return text.substr(0, end);
    }

    ByteView rest() const { return rest_; }

private:
    static constexpr char separator = '\x1E';
    ByteView rest_;
};

/// A property of the reader failed: libFuzzer keeps the input that shows it.
[[noreturn]] inline void fail(std::string_view property) {
    fmt::print(stderr, "Property failed: {}\n", property);
    std::abort();
}

inline void require(bool holds, std::string_view property) {
    if (!holds) fail(property);
}

}  // namespace pavo::fuzz
