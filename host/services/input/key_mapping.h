#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input_sink.h"
#include "shared/protocol/input_events.h"

namespace pavo {

/// Nothing for the keypad, for F13 and up, and for the other keys that a laptop lacks.
std::optional<VirtualKey> hidUsageToVirtualKey(std::uint16_t usage);

/// The down or up of `key`. Only a down that is meant to write carries the event's text.
KeyEvent keyEventFor(VirtualKey key, const PavoKeyEvent& event);

/// One tap for each character of `text`.
std::vector<KeyEvent> tapsFor(std::string_view text, std::optional<Modifiers> modifiers);

}  // namespace pavo
