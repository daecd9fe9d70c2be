#pragma once

#include <string>

#include "bench/measurements.h"
#include "bench/paced_changes.h"
#include "bench/parts.h"
#include "bench/references.h"
#include "bench/sound.h"
#include "bench/visits.h"

namespace pavo::bench {

/// All that was measured with one codec.
struct Figures {
    VideoCodec codec = VideoCodec::h264;
    References references;
    /// Scrolling text over both links, and full motion over Wi-Fi.
    Motion wifi;
    Motion usb;
    Motion fullMotion;
    Samples singleChange;
    std::array<PacedChanges, pacesPerSecond.size()> pacedChanges;
    /// How much later than its sound the tablet has a picture of a video.
    Samples lipSync;
    StillScreen stillScreen;
    Samples touches;
    LinkCut linkCut;
    Samples starts;
    Reconnects reconnects;
    NoTablet noTablet;
    Sound sound;
    Lasting visits;
    Lasting targetSwitches;
};

/// A Markdown table that sets each figure of `parts` beside its target.
std::string report(const Figures& h264, const Figures& hevc, const Parts& parts);

}  // namespace pavo::bench
