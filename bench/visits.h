#pragma once

#include "bench/effort.h"
#include "bench/process_usage.h"
#include "bench/session.h"

namespace pavo::bench {

/// What the host holds before and after a run of new encoders, once it has let go of them all.
struct Lasting {
    Footprint before;
    Footprint after;
};

/// Tablets of two sizes come and go in turn, as in a household that has two. Starts and ends
/// without a tablet; the session's tablet is left with its own size.
Lasting measureVisits(Session& session, const Effort& effort);

/// The session's tablet turns from the virtual display to the host's own screen and back, which
/// have different sizes.
Lasting measureTargetSwitches(Session& session, const Effort& effort);

}  // namespace pavo::bench
