#pragma once

#include <cstddef>

#include "platform/clock.h"

namespace pavo {

/// How long, and for how many, the network waits.
struct LinkLimits {
    /// A link fails once its peer has been silent, or has refused more data, for this long.
    std::chrono::seconds peerSilence = 20s;

    /// For a closed link's last bytes to leave.
    Duration linger = 3s;

    /// For an incoming connection to pass its handshake.
    Duration handshake = 10s;
    std::size_t unfinishedHandshakes = 64;
};

}  // namespace pavo
