#pragma once

#include "bench/effort.h"
#include "bench/process_usage.h"
#include "bench/scene.h"
#include "bench/session.h"

namespace pavo::bench {

struct Motion {
    double fps = 0;
    /// From the newest drawing that a frame shows to the frame's arrival.
    Samples latencies;
    Milliseconds cpuPerFrame{};
};

/// Frame rates and CPU by their median, and every latency.
Motion combined(const std::vector<Motion>& rounds);

struct StillScreen {
    double load = 0;
    double megabitsPerSecond = 0;
};

struct NoTablet {
    double load = 0;
    Footprint footprint;
};

struct Reconnects {
    Samples keyframeWaits;
    Footprint early;
    Footprint late;
};

struct LinkCut {
    static constexpr int megabitsPerSecond = 12;

    bool staysConnected = false;
    /// Of the tablet's own pings, once the host has had its time to adapt.
    Samples roundTrips;
    double megabitsBefore = 0;
    double megabitsAfter = 0;
};

/// The least of a few looks at a host whose video rests, once Qt's pool has ended its threads, so
/// that a thread or a descriptor that is there for a while, such as a dial's, does not count as
/// kept. Takes half a minute after the host has drawn its tray icon.
Footprint footprintAtRest(Session& session);

/// `drawingLoad` is for a `CpuMeter`, and belongs to `scene`.
Motion measureMotion(Session& session, Scene scene, int fps, double drawingLoad,
                     const Effort& effort);
Samples measureSingleChanges(Session& session, const Effort& effort);
StillScreen measureStillScreen(Session& session, const Effort& effort);
Samples measureTouches(Session& session, const Effort& effort);
Samples measureStarts(Session& session, const Effort& effort);
Reconnects measureReconnects(Session& session, const Effort& effort);
LinkCut measureLinkCut(Session& session, const test::TabletNetwork& network, const Effort& effort);

/// Ends the session's link, and measures the host that has been through it.
NoTablet measureNoTablet(Session& session, const Effort& effort);

}  // namespace pavo::bench
