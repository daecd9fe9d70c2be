/*
 * Builds a second network namespace, joins it to the host by virtual links, and lets a thread step
 * into it and back. The constructor lays out the links and addresses that `enter` and `throttle`
 * rely on. Both of these return a handle that undoes their effect.
 */
#include "tests/support/tablet_network.h"

#include <memory>
#include <system_error>

#include <fcntl.h>
#include <fmt/core.h>
#include <sched.h>

#include "platform/linux/file_descriptor.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

// Moves the calling thread alone, so the handle from `enter` must be dropped on the thread that
// asked for it.
void moveThisThreadTo(const FileDescriptor& network) {
    if (setns(network.get(), CLONE_NEWNET) != 0) {
        throw std::system_error(errno, std::generic_category(), "setns");
    }
}

}  // namespace

TabletNetwork::TabletNetwork() {
    mustRun(fmt::format(R"(set -e
        ip netns add tablet
        ip link set nowhere netns tablet name wlan0
        ip link add tailscale0 type veth peer name tailscale0 netns tablet
        ip address add {}/10 dev tailscale0
        ip link set tailscale0 up
        ip -n tablet address add {}/24 dev wlan0
        ip -n tablet address add {}/10 dev tailscale0
        for link in lo wlan0 tailscale0; do ip -n tablet link set $link up; done
        until [ $(ip -o link show up | grep -c 'state UP') -ge 2 ]; do sleep 0.01; done)",
                        hostTailscaleAddress, tabletAddress, tabletTailscaleAddress));
}

Handle TabletNetwork::enter() const {
    // `thread-self` names this thread's namespace, which can differ from that of the process's
    // main thread.
    const auto home =
        std::make_shared<FileDescriptor>(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    moveThisThreadTo(FileDescriptor(open("/run/netns/tablet", O_RDONLY | O_CLOEXEC)));
    return Handle([home] { moveThisThreadTo(*home); });
}

Handle TabletNetwork::throttle(int megabitsPerSecond) const {
    mustRun(fmt::format("tc qdisc add dev eth0 root tbf rate {}mbit burst 32kb latency 50ms",
                        megabitsPerSecond));
    return Handle([] { shell("tc qdisc delete dev eth0 root"); });
}

}  // namespace pavo::test
