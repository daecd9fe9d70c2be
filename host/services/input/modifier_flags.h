#pragma once

#include <cstdint>
#include <optional>

#include "platform/input_sink.h"

namespace pavo {

/// Reads the tablet's modifier bits. Absent and 0 both leave an event's modifiers alone, whereas a
/// value of unknown bits clears them.
constexpr std::optional<Modifiers> modifiersOf(std::optional<std::uint32_t> flags) {
    if (flags.value_or(0) == 0) return std::nullopt;
    return Modifiers{.command = (*flags & 0x1) != 0,
                     .shift = (*flags & 0x2) != 0,
                     .option = (*flags & 0x4) != 0,
                     .control = (*flags & 0x8) != 0};
}

}  // namespace pavo
