#pragma once

#include <array>

#include "bench/effort.h"
#include "bench/session.h"
#include "bench/viewer.h"

namespace pavo::bench {

/// Times a second that the square changes colour: as a spinner, a progress bar or a small
/// animation would, and never as fast as the host's frame rate, so that an encoder that holds
/// frames has to wait for the next change to let one go.
constexpr std::array pacesPerSecond{20, 30, 60};

/// A square that changes colour at a steady pace, on a page that stands still.
struct PacedChanges {
    int perSecond = 0;
    /// From each drawing to the arrival of the first frame that shows it.
    Samples latencies;
    /// Drawings that no frame showed, as a newer one came before the host grabbed them.
    int unseen = 0;

    /// Of all the drawings counted; not a number without any.
    double unseenShare() const { return unseen / static_cast<double>(latencies.count() + unseen); }
};

/// The session's tablet watches with `viewer`, and decodes every frame to know what it shows.
std::array<PacedChanges, pacesPerSecond.size()> measurePacedChanges(Session& session,
                                                                    const Viewer& viewer,
                                                                    const Effort& effort);

}  // namespace pavo::bench
