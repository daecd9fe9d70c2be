#pragma once

#include <vector>

#include "platform/linux/randr/randr_state.h"

namespace pavo {

/// Makes sure that `output` has a mode of ours like `mode`, and returns it. `state` does not learn
/// of a new one. Throws `std::runtime_error`.
xcb_randr_mode_t addMode(const XConnection& x, const RandrState& state, xcb_randr_output_t output,
                         const DisplayMode& mode);

/// Destroys the modes of ours that are neither in use nor like one of `kept`.
void removeModes(const XConnection& x, const RandrState& state, xcb_randr_output_t output,
                 const std::vector<DisplayMode>& kept);

}  // namespace pavo
