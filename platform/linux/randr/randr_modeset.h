#pragma once

#include "platform/linux/randr/randr_state.h"

namespace pavo {

/// Takes the server from `state` to `wanted`, which has the same CRTCs in the same order, touching
/// only what differs. After a failure it goes back, and throws `std::runtime_error`.
void setLayout(const XConnection& x, const RandrState& state, const RandrLayout& wanted);

}  // namespace pavo
