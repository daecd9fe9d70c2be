#pragma once

#include "bench/effort.h"
#include "bench/samples.h"
#include "platform/compression.h"

namespace pavo::bench {

/// The bare loop beside a moving page, going as fast as it can.
struct BareMotion {
    double fps = 0;
    Samples frameTimes;
};

/// `ffmpeg -f x11grab` on the same page, asked for the same rate.
struct FfmpegMotion {
    double fps = 0;
    Milliseconds cpuPerFrame{};
};

struct ReferenceMotion {
    BareMotion bare;
    FfmpegMotion ffmpeg;
};

/// What the host is compared with: the *bare loop*, which grabs, converts and encodes and does
/// nothing else, and ffmpeg. Both see the host's page and have its encoder settings.
struct References {
    /// Scrolling text at both rates, and full motion at the Wi-Fi rate. The drawing loads are
    /// the Wi-Fi rate's, so ffmpeg's CPU per frame at the USB rate counts some of the drawing.
    ReferenceMotion wifi;
    ReferenceMotion usb;
    ReferenceMotion fullMotion;
    Samples singleChange;

    /// For a `CpuMeter`, in each scene.
    double drawingLoad = 0;
    double fullMotionDrawingLoad = 0;
};

/// No host may be running.
References measureReferences(VideoCodec codec, const Effort& effort);

}  // namespace pavo::bench
