#pragma once

#include <string>

#include "bench/measurements.h"
#include "bench/references.h"
#include "bench/sound.h"
#include "bench/visits.h"

namespace pavo::bench {

/// All that was measured with one codec.
struct Figures {
    References references;
    /// Scrolling text over both links, and full motion over Wi-Fi.
    Motion wifi;
    Motion usb;
    Motion fullMotion;
    Samples singleChange;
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

/// A Markdown table that sets each figure beside its target.
std::string report(const Figures& h264, const Figures& hevc);

}  // namespace pavo::bench
