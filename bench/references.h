#pragma once

#include "bench/effort.h"
#include "bench/samples.h"
#include "platform/compression.h"

namespace pavo::bench {

/// The bare loop beside a scrolling page, going as fast as it can.
struct BareMotion {
    double fps = 0;
    Samples frameTimes;
};

/// What the host is compared with: the *bare loop*, which grabs, converts and encodes and does
/// nothing else, and `ffmpeg -f x11grab`. Both see the host's page and have its encoder settings.
struct References {
    BareMotion wifi;
    BareMotion usb;
    Samples singleChange;
    Milliseconds ffmpegCpuPerFrame{};

    /// For a `CpuMeter`.
    double drawingLoad = 0;
};

/// No host may be running.
References measureReferences(VideoCodec codec, const Effort& effort);

}  // namespace pavo::bench
