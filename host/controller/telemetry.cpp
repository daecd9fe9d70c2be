// Once a second: measure the stream, adapt its bitrate, and tell the tablet.

#include "host/controller/controller.h"

namespace pavo {
namespace {

constexpr auto tickInterval = 1s;

/// Congested ticks in a row before the tablet is told so, if nothing was dropped or lowered.
constexpr int lastingCongestionTicks = 2;

using Controller = PavoBitrateController;

// Only these reasons mark a changed bitrate as congestion. A ramp-up or recovery is reported as
// uncongested even if the same tick counted drops.
bool isLowering(Controller::Reason reason) {
    return reason == Controller::Reason::autoBackoff ||
           reason == Controller::Reason::manualEmergency;
}

}  // namespace

using controller::logger;

Task PavoMacController::runTelemetry() {
    for (Instant previous = main_.now();;) {
        co_await sleep(main_, tickInterval);
        const Instant now = main_.now();
        // Stores the new time and yields the old one, so rates are divided by the time that really
        // passed, such as 1.25 s after a late wake-up.
        telemetryTick(now - std::exchange(previous, now));
    }
}

// The task is cancelled before the figures are zeroed, so that no later tick fills them in again.
void PavoMacController::resetTelemetry() {
    telemetry_.telemetryTask.cancel();
    telemetry_.bitrateController.reset();
    HostState& state = state_.edit();
    state.currentFps = 0;
    state.latencyMs = 0;
    state.bitrateMbps = 0;
}

// Measures, lets the bitrate controller decide, applies the decision, and then sends statistics
// and the next ping, in that order, so that the statistics can tell of a bitrate change made in
// the same tick.
void PavoMacController::telemetryTick(Seconds elapsed) {
    const auto connection = activeConnection();
    if (!connection) return;
    // Reads and clears the counts together, so that each frame and byte belongs to one tick only.
    const auto counted = counters_.exchange({});
    const auto perSecond = [&](std::int64_t count) {
        return static_cast<double>(count) / elapsed.count();
    };
    const auto fps = static_cast<std::int64_t>(perSecond(counted.framesSentCount));
    // 2,500,000 bytes in 1.25 s are 20,000,000 bits, or 16 Mbps. The exact value is kept for the
    // state and the statistics, and only the log line truncates it.
    const double mbps = state_.edit().bitrateMbps = perSecond(counted.bytesSentCount * 8) / 1e6;
    logger.notice("📊 Pipeline: captured {} fps, sent {} fps, {} Mbps",
                  static_cast<std::int64_t>(perSecond(counted.framesCapturedCount)), fps,
                  static_cast<std::int64_t>(mbps));

    // The controller gets the bitrate the encoder is set to, not the measured one, which also
    // falls when a still screen gives no frames. Drops are the sum of those in the media budget
    // and in the encoder.
    const Controller::Sample sample{
        .drops = connection->mediaBudget().takeDroppedVideoCount() +
                 videoEncoder_.takeDroppedFrameCount(),
        .pendingBytes = connection->mediaBudget().totalQueuedBytes(),
        .rttMs = state_->latencyMs,
        .transport = connection->transportType(),
        .quality = state_->currentQuality,
        .isProMotion = state_->isProMotion,
        .currentBitrateMbps = videoEncoder_.bitrateMbps(),
    };
    const auto decision = telemetry_.bitrateController.decide(sample);
    // Ends the tick here, so that no statistics or ping follow on a session that is being aborted.
    if (const auto* starved = std::get_if<Controller::AbortStarved>(&decision))
        return abortStarved(*starved);
    const auto* change = std::get_if<Controller::SetBitrate>(&decision);
    if (change != nullptr) applyBitrate(*change, sample);

    // With the bitrate unchanged and no drops, one congested tick reports false and a second in a
    // row reports true. A backoff reports true at once. A latency of 0 means that no pong has been
    // counted yet, and it is sent as no value.
    const PavoStatsEvent stats{
        .fps = fps,
        .mbps = mbps,
        .transport = std::string(rawValue(sample.transport)),
        .rttMs = sample.rttMs > 0 ? std::optional(sample.rttMs) : std::nullopt,
        .isCongested = change != nullptr
                           ? isLowering(change->reason)
                           : sample.drops > 0 || telemetry_.bitrateController.congestionTicks() >=
                                                     lastingCongestionTicks,
        .droppedFrames = sample.drops,
    };
    // An empty encoding skips the statistics only; the ping below still goes out.
    if (auto payload = stats.encodeForWire(); !payload.empty()) {
        connection->send({.type = PavoPacketType::stats,
                          .flags = PavoPacketFlags::priority,
                          .payload = std::move(payload)});
    }

    // Stored before sending, so that the answer finds its match in recordPong. Each ping replaces
    // the last, so an answer that takes longer than a tick is ignored.
    telemetry_.lastPingTimestamp = pingClock();
    connection->send({.type = PavoPacketType::ping,
                      .flags = PavoPacketFlags::priority,
                      .timestamp = *telemetry_.lastPingTimestamp});
}

void PavoMacController::applyBitrate(const Controller::SetBitrate& decision,
                                     const Controller::Sample& sample) {
    videoEncoder_.updateBitrate(decision.newBitrateMbps);

    // The sample was taken before the encoder was updated, so it still holds the old bitrate for
    // the left side of the arrow.
    const auto step =
        fmt::format("{} -> {} Mbps", sample.currentBitrateMbps, decision.newBitrateMbps);
    const auto cause = fmt::format("drops: {}, pending: {} B, RTT: {} ms", sample.drops,
                                   sample.pendingBytes, sample.rttMs);
    switch (decision.reason) {
        using enum Controller::Reason;
        case autoRampUp:
            return logger.notice("📈 Auto Bitrate ramp-up: {} (target: {} Mbps)", step,
                                 asPrivate(decision.targetMax));
        case autoBackoff: return logger.notice("⚡️ Auto Bitrate backoff: {} ({})", step, cause);
        case manualEmergency:
            return logger.notice("⚡️ Manual Bitrate emergency: {} ({})", step, cause);
        case manualRecovery: return logger.notice("📈 Manual Bitrate recovery: {}", step);
    }
}

void PavoMacController::abortStarved(const Controller::AbortStarved& decision) {
    const auto transport = rawValue(state_->transportType);
    logger.notice("⛔️ Starved on {} (pending {} B at {} Mbps); aborting session", transport,
                  decision.pendingBytes, decision.bitrateMbps);
    disconnectWithStatus(fmt::format(
        "{} network too slow for streaming — connect the USB cable or use Tailscale", transport));
}

/// Only the answer to the latest ping counts, and it counts for a third.
void PavoMacController::recordPong(std::uint64_t sentAt, std::uint64_t receivedAt) {
    // Before the first ping the optional is empty and equals no number, so a stray pong is
    // dropped. The second test covers a wall clock that was set back, where the unsigned
    // subtraction below would wrap to a huge value.
    if (sentAt != telemetry_.lastPingTimestamp || receivedAt < sentAt) return;
    // At least 1, because 0 stands for "not measured".
    const auto rtt = std::max<std::int64_t>(static_cast<std::int64_t>(receivedAt - sentAt), 1);
    auto& latency = state_.edit().latencyMs;
    // From 30 ms, an answer of 60 ms gives (60 + 60) / 3 = 40. The division truncates, so a rise
    // of 1 or 2 ms leaves the value as it is.
    latency = latency > 0 ? (2 * latency + rtt) / 3 : rtt;
}

/// Milliseconds since 1970. From any thread.
std::uint64_t PavoMacController::pingClock() const {
    return std::chrono::floor<std::chrono::milliseconds>(main_.wallTime().time_since_epoch())
        .count();
}

}  // namespace pavo
