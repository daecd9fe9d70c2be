#pragma once

#include <vector>

#include "bench/scene.h"
#include "bench/session.h"
#include "platform/guarded.h"
#include "tests/support/rgb.h"
#include "tests/support/test_tablet.h"

namespace pavo::bench {

/// Where the scenes that `Viewer` watches are drawn, counting from the stage's corner: a small
/// square, and a video in a window, apart from each other.
constexpr XArea squareArea{1900, 200, 96, 96};
constexpr XArea videoArea{80, 860, 1280, 720};

/// What a tablet that decodes every frame sees of the square and of the video, and when its sound
/// has a click, each noted as it arrives. Thread-safe.
class Viewer {
public:
    struct Sight {
        Frame frame;
        /// At its middle.
        test::Rgb square;
        /// White across the video, as in a flash.
        bool isVideoWhite = false;
    };

    /// For a session's tablet, which must not outlive the viewer.
    test::TabletWatch watch();

    /// In the order in which they arrived.
    std::vector<Sight> sights() const { return sights_.copy(); }

    /// The arrival of each packet of sound that holds the first of a run of loud samples.
    std::vector<Instant> clicks() const { return hearing_.lock()->clicks; }

private:
    struct Hearing {
        std::vector<Instant> clicks;
        bool wasLoud = false;
    };

    void see(const Frame& frame, const test::DecodedPicture& picture);
    void hear(Instant arrival, std::span<const std::int16_t> left);

    Guarded<std::vector<Sight>> sights_;
    Guarded<Hearing> hearing_;
};

/// Sleeps through `warmUp` and then through the stretch that counts, which it gives.
Period sleepThroughWarmUp(Duration warmUp, Duration counted);

/// Returns once the video has rested, and the tablet has decoded every frame that it has.
void awaitSights(Session& session, const Viewer& viewer);

}  // namespace pavo::bench
