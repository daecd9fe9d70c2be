#pragma once

#include "platform/clock.h"

namespace pavo::bench {

/// How long and how often things are measured.
struct Effort {
    /// The host and what it is compared with take turns, for this many rounds of each.
    int rounds = 5;
    /// Motion goes on for this long before it counts.
    Duration warmUp = 1s;
    Duration motion = 6s;
    /// Of a still screen, and of a host without a tablet.
    Duration rest = 6s;

    int singleChanges = 21;
    /// At each pace.
    Duration pacedChanges = 15s;
    /// Of a video with sound.
    Duration lipSync = 20s;
    int touches = 500;
    int starts = 5;

    int earlyReconnects = 10;
    int reconnects = 200;
    /// Each with a new encoder.
    int visits = 40;
    int targetSwitches = 60;

    /// After the link is cut the host has `adapting`, and is then judged for `adapted`.
    Duration adapting = 10s;
    Duration adapted = 5s;
    Duration recovering = 14s;
};

constexpr Effort quickEffort{.rounds = 1,
                             .warmUp = 200ms,
                             .motion = 700ms,
                             .rest = 500ms,
                             .singleChanges = 2,
                             .pacedChanges = 1s,
                             .lipSync = 2s,
                             .touches = 30,
                             .starts = 1,
                             .earlyReconnects = 1,
                             .reconnects = 3,
                             .visits = 2,
                             .targetSwitches = 2,
                             .adapting = 1s,
                             .adapted = 1s,
                             .recovering = 1s};

}  // namespace pavo::bench
