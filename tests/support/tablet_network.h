#pragma once

#include <string>

#include "platform/handle.h"

namespace pavo::test {

/// Puts another machine on the test desktop's network, for a tablet to live on: a network namespace
/// at the far end of `eth0`, and of a `tailscale0` of its own. One for each desktop.
class TabletNetwork {
public:
    static constexpr auto hostAddress = "192.0.2.10";
    static constexpr auto tabletAddress = "192.0.2.20";
    static constexpr auto hostTailscaleAddress = "100.64.0.10";
    static constexpr auto tabletTailscaleAddress = "100.64.0.20";

    TabletNetwork();

    /// The sockets and threads that this thread makes are the tablet's, until the handle is
    /// dropped.
    Handle enter() const;

    /// Limits what the host can send over `eth0`, until the handle is dropped.
    Handle throttle(int megabitsPerSecond) const;

    /// Runs a shell command on the tablet's side.
    static std::string there(const std::string& command) {
        return "ip netns exec tablet " + command;
    }
};

}  // namespace pavo::test
