#pragma once

#include "bench/effort.h"
#include "bench/session.h"

namespace pavo::bench {

struct Sound {
    /// Of a still screen, while the sound server sends silence.
    double stillLoad = 0;
    double packetsPerSecond = 0;

    /// From a stream's first video packet to its first audio packet, while music plays, on a new
    /// display and on one that waited for the tablet. Negative when the sound came first.
    Samples afterPicture;
};

/// Connects the session's tablet, and then restarts its host and reconnects it with music playing.
Sound measureSound(Session& session, const Effort& effort);

}  // namespace pavo::bench
