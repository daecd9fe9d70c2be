#pragma once

#include "bench/effort.h"
#include "bench/session.h"
#include "bench/viewer.h"

namespace pavo::bench {

constexpr int videoFps = 30;

/// A video of 30 frames a second in a window, with its sound: each of its pictures is new, and a
/// few of them flash white as the sound clicks. For each flash, how much later than its click the
/// tablet has it; negative when the picture comes first.
Samples measureLipSync(Session& session, const Viewer& viewer, const Effort& effort);

}  // namespace pavo::bench
