#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "bench/samples.h"
#include "platform/compression.h"
#include "tests/support/host_program.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::bench {

using Frame = test::TabletView::Frame;

/// Long enough for the host to have sharpened the picture, and for its threads to be asleep.
constexpr Duration pauseBeforeChange = 200ms;

/// Throws, naming `what`, when it never comes about.
void await(std::string_view what, const std::function<bool()>& condition);

/// The real program, streaming the stage to a tablet that notes each frame, and decodes them only
/// for a watch that wants pictures.
class Session {
public:
    /// Over Wi-Fi from `network`, and over the cable without one. Returns once frames arrive.
    Session(VideoCodec codec, const test::TabletNetwork* network, test::TabletWatch watch = {});
    ~Session();

    pid_t host() { return host_.process().pid(); }
    test::TestTablet& tablet() { return tablet_; }

    /// Both give the time from the tablet's hello to its first keyframe. After a restart the host
    /// has to make the virtual display; a tablet that reconnects finds it waiting.
    Duration restart();
    Duration reconnect();

    /// Hangs up, and returns when the host has given up the virtual display.
    void leave();

    /// Returns when the host's encoder has the bitrate that the references are given, the most that
    /// the link allows, to which the host climbs after each start.
    void awaitTopBitrate() const;

    /// Returns when no frame has come for `pauseBeforeChange`.
    void awaitStillness() const;

    /// Those that arrived in `period`, on the latest link.
    std::vector<Frame> framesIn(Period period) const;
    double megabitsPerSecondIn(Period period) const;

private:
    /// Comes first, so that every session finds a keyring that has never met its tablet.
    struct EmptyKeyring {
        EmptyKeyring();
    };

    void plugIn();
    Duration awaitKeyframe() const;
    void quit();

    const int topMbps_;
    EmptyKeyring keyring_;
    test::HostProgram host_;
    test::TestTablet tablet_;
    std::optional<test::UsbmuxDaemon> usbmuxd_;
};

}  // namespace pavo::bench
