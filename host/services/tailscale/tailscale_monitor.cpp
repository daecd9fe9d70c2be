/*
 * Runs the command on a serial queue and posts each result to the main thread. `start` queues the
 * first poll and sets a timer, whose ticks queue the later ones unless a stream is active or a
 * tick is already waiting.
 */
#include "host/services/tailscale/tailscale_monitor.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoTailscaleMonitor"};
constexpr Duration pollInterval = 4s;

}  // namespace

PavoTailscaleMonitor::PavoTailscaleMonitor(Programs& programs, Scheduler& main,
                                           TailscaleCommand command)
    : programs_(programs), main_(main), command_(std::move(command)) {}

PavoTailscaleMonitor::~PavoTailscaleMonitor() {
    // Signals a running command to stop before the members, the queue first, are destroyed.
    destruction_.request_stop();
}

void PavoTailscaleMonitor::start() {
    queue_.post([this] { poll(); });
    timer_ = main_.every(pollInterval, [this] { tick(); });
}

void PavoTailscaleMonitor::tick() {
    // However long a command hangs, only one poll waits behind it.
    if (isStreamingActive_ || isTickQueued_.exchange(true)) return;
    queue_.post([this] {
        // Cleared before the poll, so that the next tick can queue up behind a slow one.
        isTickQueued_ = false;
        // A stream may have begun while this waited in the queue.
        if (!isStreamingActive_) poll();
    });
}

void PavoTailscaleMonitor::poll() {
    // `fetchStatus` runs here, while the capture is made, and only its result goes to the main
    // thread.
    main_.post(lifetime_.guard([this, status = fetchStatus()] {
        if (onSelfUpdated) onSelfUpdated(status.selfAddress, status.isAnswer);
        if (onPeersUpdated) onPeersUpdated(status.peers);
    }));
}

TailscaleStatus PavoTailscaleMonitor::fetchStatus() {
    const auto program = std::ranges::find_if(
        command_.paths, [this](const auto& path) { return programs_.exists(path); });
    if (program == command_.paths.end()) return {};

    const auto result =
        programs_.run(*program, {"status", "--json"}, command_.limits, destruction_.get_token());
    if (result.hasTimedOut) logger.notice("tailscale status timed out; process terminated");
    return readTailscaleStatus(result.output);
}

}  // namespace pavo
