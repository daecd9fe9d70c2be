#pragma once

#include <string>

#include "platform/linux/randr/randr_screen.h"

namespace pavo {

// Both are called within `RandrScreen::change`.

/// Marks a spare output as ours, for the device called `name`, and notes the layout to go back to.
/// Throws `std::runtime_error` when there is none.
xcb_randr_output_t borrowOutput(RandrScreen& screen, const std::string& name);

/// Switches the borrowed output off, whichever run borrowed it, and restores the layout as far as
/// the monitors are still the same. Does nothing when there is no loan.
void returnOutput(RandrScreen& screen);

}  // namespace pavo
