// A stream run: from a tablet's size to running capture.

#include <ranges>

#include <fmt/ranges.h>

#include "host/controller/controller.h"
#include "host/controller/stream_size.h"

namespace pavo {
namespace {

// A display that has just been made or resized takes a moment to show as such.
constexpr auto displayPollInterval = 100ms;
// At 100 ms a poll, the shape gets at most 0.8 seconds and the display's appearance in the list
// one second.
constexpr int pollsForAspect = 8;
constexpr int pollsForDisplay = 10;

}  // namespace

using controller::logger;

/// Does nothing without an admitted tablet. Runs never overlap: the newest request ends the run
/// that is waiting.
void PavoMacController::startStreaming(Size panel, bool proMotion) {
    if (!isAuthenticated()) return;
    // Must be read before the cancel, which would hide that a run was waiting.
    const bool isQueued = streaming_.streamTask.isActive();
    streaming_.streamTask.cancel();
    // A restart still waiting out its delay would otherwise cut into the new run.
    streaming_.captureRestartTask.cancel();
    streaming_.streamTask = startOrUpdateStream(panel, proMotion, isQueued);
}

// The waiting tasks are cancelled first, so that none resumes and starts what is being stopped.
// The capture stops before the encoder is invalidated, because its frames go straight to the
// encoder. Once isConnected is false, captureEngineDidStop plans no restart.
void PavoMacController::stopStreaming() {
    streaming_.streamTask.cancel();
    streaming_.captureRestartTask.cancel();
    resetTelemetry();
    deactivateInput();
    captureEngine_.stop();
    videoEncoder_.invalidate();
    tailscaleMonitor_.setStreamingActive(false);
    state_.edit().isConnected = false;
}

Task PavoMacController::startOrUpdateStream(Size panel, bool proMotion, bool isQueued) {
    // Behind a run that it ends, a request waits a turn, so that one made after it in the same
    // turn supersedes it before it has touched anything.
    if (isQueued) co_await sleep(main_, 0ms);
    // Each step uses what the one before it has left: the size and rate stored here shape the
    // display, the display's bounds set the encoder's size, and the capture takes its size from
    // the encoder.
    prepareForStream(panel, proMotion);
    const auto display = chooseDisplay();
    if (!display) co_return;

    // The main display keeps its own shape, so only a virtual one is waited for.
    const bool isVirtual = *display == displayManager_.displayId();
    // Running out of polls is no failure: the stream is then fitted to whatever shape the display
    // has.
    for (int poll = 0; isVirtual && poll < pollsForAspect; ++poll) {
        if (hasAspectOf(platform_.displays.bounds(*display), panel)) break;
        co_await sleep(main_, displayPollInterval);
    }
    // Armed before the encoder is set up, since takeUpNextInput puts the new injector in force at
    // the next keyframe and would find nothing if this came later.
    armInput(*display);
    if (!configureEncoder(*display)) co_return;

    // The result is not looked at here; startCapture checks again and ends the link if the display
    // is still absent.
    for (int poll = 0; poll < pollsForDisplay && !isCapturable(*display); ++poll) {
        co_await sleep(main_, displayPollInterval);
    }
    startCapture(*display);
}

void PavoMacController::prepareForStream(Size panel, bool proMotion) {
    // No new frames should arrive while the display and the encoder are being changed.
    captureEngine_.stop();
    followHeadless();
    powerManager_.declareUserActivity("Pavoline iPad connected");
    logger.notice(
        "Starting/updating display stream: {}x{}, proMotion: {}, mode: {}, isHeadless: {}",
        panel.width, panel.height, proMotion, rawValue(state_->displayMode), state_->isHeadless);

    // The high refresh rate is granted only over USB, whatever the tablet asked for. frameRate()
    // reads this flag, so it must be set before the display, encoder or capture asks for a rate.
    state_.edit().isProMotion = proMotion && state_->transportType == PavoTransportType::usb;
    streaming_.lastPixelSize = panel;
}

// On failure the link has already been ended with a status, and the caller has only to leave.
bool PavoMacController::configureEncoder(DisplayId display) {
    const auto quality = state_->currentQuality;
    const Size size = streamSizeFor(display);
    // Logged only when the stream differs from the panel, through the display's shape or the
    // smooth quality.
    if (size != streaming_.lastPixelSize) {
        const Rect bounds = platform_.displays.bounds(display);
        const Size budget = streamBudget(streaming_.lastPixelSize, quality);
        logger.notice(
            "Aspect-true stream {}x{} for display {} (bounds {}x{} pt, panel budget {}x{}{})",
            size.width, size.height, display, static_cast<int>(bounds.width),
            static_cast<int>(bounds.height), budget.width, budget.height,
            quality == StreamQuality::smooth ? " [Smooth half-res]" : "");
    }

    const int mbps = startMbps(quality, state_->transportType, state_->isProMotion);
    try {
        videoEncoder_.configure(size.width, size.height, frameRate(),
                                state_->negotiatedCodec == "hevc", mbps);
    } catch (const std::exception& error) {
        logger.error("Encoder configuration failed: {}", error.what());
        disconnectWithStatus(fmt::format("Encoder configuration failed: {}", error.what()));
        return false;
    }
    logger.notice("Video encoder configured for {}x{} @ {}fps ({} Mbps, codec: {}, mode: {})",
                  size.width, size.height, asPrivate(frameRate()), mbps, state_->negotiatedCodec,
                  rawValue(quality));
    return true;
}

void PavoMacController::startCapture(DisplayId display) {
    const auto displays = platform_.displays.all();
    logger.notice("SCShareableContent found {} displays: [{}]", displays.size(),
                  fmt::join(displays | std::views::transform(&DisplayInfo::id), ", "));
    if (!isCapturable(display)) {
        logger.error("Could not locate target display");
        return disconnectWithStatus(fmt::format("Could not locate target display {}", display));
    }
    const Rect bounds = platform_.displays.bounds(display);
    logger.notice("Selected SCDisplay: {} ({}x{})", display, bounds.width, bounds.height);

    // Frames of an earlier stream are no part of this one's figures.
    *counters_.lock() = {};
    try {
        // The size is read back from the encoder, so that the captured pictures match what it was
        // configured for.
        captureEngine_.start(display, videoEncoder_.width(), videoEncoder_.height(), frameRate(),
                             state_->transportType == PavoTransportType::usb);
    } catch (const std::exception& error) {
        logger.error("Capture failed: {}", error.what());
        return disconnectWithStatus(fmt::format("Capture failed: {}", error.what()));
    }
    announceStream();
}

// Reached only after the capture has started without an exception, so the tablet is not told of a
// stream that failed.
void PavoMacController::announceStream() {
    sendControlMessage(PavoStreamReady{});
    state_.edit().isConnected = true;
    // A running stream completes the handshake, and the timeout must not end it later.
    linking_.handshakeTimeoutTask.cancel();
    powerManager_.setStreaming(true);
    tailscaleMonitor_.setStreamingActive(true);
    telemetry_.telemetryTask = runTelemetry();

    setStatus(streamStatus());
    logger.notice("{}", asPrivate(state_->statusMessage));
}

// The encoder, the capture and the cursor tracker all take their rate from here, which keeps them
// in step.
int PavoMacController::frameRate() const {
    return controller::frameRate(state_->transportType, state_->isProMotion);
}

}  // namespace pavo
