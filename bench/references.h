#pragma once

#include "bench/effort.h"
#include "bench/samples.h"
#include "bench/scene.h"
#include "platform/compression.h"
#include "shared/protocol/transport_type.h"

namespace pavo::bench {

/// The bare loop beside a moving page, going as fast as it can.
struct BareMotion {
    double fps = 0;
    Samples frameTimes;
};

/// `ffmpeg -f x11grab` on the same page, asked for the same rate. Its x265 runs in its zero-delay
/// mode, one frame thread, unless told otherwise.
struct FfmpegMotion {
    double fps = 0;
    Milliseconds cpuPerFrame{};
};

/// What the host is compared with in one scene: the *bare loop*, which grabs, converts and encodes
/// and does nothing else, and ffmpeg. Both see the host's page and have the encoder settings that
/// the host reaches on a clear link, which the bare loop takes from the host's own code. ffmpeg
/// takes them too, but for x265's frame threads: it is what a user would pick instead, and shows
/// what the host's settings cost.
struct ReferenceMotion {
    BareMotion bare;
    FfmpegMotion ffmpeg;
};

/// Frame rates and CPU by their median, and every frame time.
ReferenceMotion combined(const std::vector<ReferenceMotion>& rounds);

struct References {
    /// Scrolling text at both rates, and full motion at the Wi-Fi rate. The drawing loads are
    /// the Wi-Fi rate's, so ffmpeg's CPU per frame at the USB rate counts some of the drawing.
    ReferenceMotion wifi;
    ReferenceMotion usb;
    ReferenceMotion fullMotion;
    Samples singleChange;
    /// ffmpeg in full motion with x265's three frame threads, once, for the record: what a frame
    /// delay buys in frames.
    FfmpegMotion heldFullMotion;

    /// For a `CpuMeter`, in each scene.
    double drawingLoad = 0;
    double fullMotionDrawingLoad = 0;
};

/// None of these may run while the host shows its virtual display, where the stage is.
void measureDrawingLoads(References& references, const Effort& effort);
ReferenceMotion measureReferenceMotion(VideoCodec codec, PavoTransportType transport, Scene scene,
                                       double drawingLoad, const Effort& effort);
Samples measureBareChanges(VideoCodec codec, const Effort& effort);
FfmpegMotion measureHeldFullMotion(double drawingLoad, const Effort& effort);

/// The command of the ffmpeg that the host is compared with at the Wi-Fi rate.
std::string ffmpegReference(VideoCodec codec);

}  // namespace pavo::bench
