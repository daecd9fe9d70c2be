#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "host/services/tailscale/tailscale_status.h"
#include "platform/lifetime.h"
#include "platform/programs.h"
#include "platform/serial_queue.h"

namespace pavo {

/// Where the Tailscale command is looked for, in order, and what one run of it may take.
struct TailscaleCommand {
    std::vector<std::filesystem::path> paths{
        "/Applications/Tailscale.app/Contents/MacOS/Tailscale",
        "/usr/local/bin/tailscale",
        "/opt/homebrew/bin/tailscale",
        "/usr/bin/tailscale",
    };
    ProgramLimits limits{.runTime = 10s, .grace = 2s, .outputBytes = 16 << 20};
};

/// Asks the Tailscale command every few seconds for this computer's address and the tablets on its
/// tailnet. A run that fails in any way reports no address and no peers. Lives and calls back on
/// the main thread; the command runs off it.
class PavoTailscaleMonitor {
public:
    PavoTailscaleMonitor(Programs& programs, Scheduler& main, TailscaleCommand command = {});
    ~PavoTailscaleMonitor();

    /// After each poll both are called, in this order. Without an answer the command's address is
    /// unknown, and none is given.
    std::function<void(const std::optional<std::string>& address, bool isAnswer)> onSelfUpdated;
    std::function<void(const std::vector<PavoTailscalePeer>& peers)> onPeersUpdated;

    /// Polls at once, even during a stream, and periodically from then on.
    void start();

    /// A poll that is under way still reports.
    void stop() { timer_.reset(); }

    /// The periodic polls pause during a stream.
    bool isStreamingActive() const { return isStreamingActive_; }
    void setStreamingActive(bool isActive) { isStreamingActive_ = isActive; }

private:
    void tick();
    void poll();
    TailscaleStatus fetchStatus();

    Programs& programs_;
    Scheduler& main_;
    const TailscaleCommand command_;
    std::atomic<bool> isStreamingActive_ = false;
    std::atomic<bool> isTickQueued_ = false;
    std::stop_source destruction_;
    Handle timer_;
    Lifetime lifetime_;
    SerialQueue queue_{"app.pavoline.tailscale"};
};

}  // namespace pavo
