// Changes to a stream, running or to come. Each is shown, stored, told to the tablet and applied.

#include "host/controller/controller.h"

namespace pavo {

using controller::logger;

// The state and the settings take the preset only once the display manager has accepted it. The
// size is worked out beforehand because both messages name it.
void PavoMacController::setDisplayPreset(DisplayPreset preset) {
    const auto [width, height] = resolution(preset, tabletPixelSize());
    if (displayManager_.applySettings(preset, state_->isProMotion)) {
        state_.edit().currentPreset = preset;
        settings_.setDisplayPreset(preset);
        setStatus(fmt::format("Resolution changed: {}×{} pt ({})", width, height,
                              describe(preset).title));
    } else {
        // The display stays as it was, and the tablet hears of the preset that stands.
        setStatus(fmt::format("Could not change the resolution to {}×{} pt ({}): {}", width, height,
                              describe(preset).title,
                              displayManager_.lastFailureReason().value_or("unknown error")));
    }
    logger.notice("{}", asPrivate(state_->statusMessage));
    // Sent on success and on failure alike. The rate goes along with the preset, which is how
    // toggleProMotion lets the tablet know of a new one.
    sendControlMessage(PavoPresetChange{
        .preset = std::string(rawValue(state_->currentPreset)),
        .targetFps = state_->isProMotion ? controller::proMotionFps : controller::standardFps,
    });
}

// The bitrate can change under a running encoder, but going to or from smooth also changes the
// picture size, as streamBudget halves only that quality. A 2732×2048 panel, for instance, has a
// budget of 1366×1024 when smooth. Such a change needs the encoder and the capture to be set up
// anew.
void PavoMacController::setStreamQuality(StreamQuality quality) {
    const bool wasSmooth =
        std::exchange(state_.edit().currentQuality, quality) == StreamQuality::smooth;
    const bool isSmooth = quality == StreamQuality::smooth;
    settings_.setStreamQuality(quality);

    const auto transport = state_->transportType;
    const int mbps = startMbps(quality, transport, state_->isProMotion);
    videoEncoder_.updateBitrate(mbps);
    // What the controller has gathered belongs to the old quality's bitrate.
    telemetry_.bitrateController.reset();
    sendControlMessage(PavoQualityChange{std::string(rawValue(quality))});

    const auto title = describe(quality).title;
    if (wasSmooth != isSmooth && isAuthenticated()) {
        setStatus(fmt::format("Quality set to {} ({} Mbps{})", title, mbps,
                              isSmooth ? ", half resolution" : ""));
        logger.notice("{} — updating encoder & SCStream in-place…",
                      asPrivate(state_->statusMessage));
        // When nothing is being captured, or either half refuses the new size, a full restart
        // takes over.
        if (!resizeStreamInPlace(mbps)) restartStream();
        return;
    }
    setStatus(isAutomatic(quality) ? fmt::format("Quality set to Auto (Dynamic {}–{} Mbps)",
                                                 minMbps(quality, transport),
                                                 maxMbps(quality, transport, state_->isProMotion))
                                   : fmt::format("Quality set to {} ({} Mbps)", title, mbps));
    logger.notice("{}", asPrivate(state_->statusMessage));
}

// Returns false if the stream has to be restarted. That includes the case where the encoder took
// the new size and the capture did not, which leaves the two at odds until the caller restarts
// them.
bool PavoMacController::resizeStreamInPlace(int bitrateMbps) {
    if (!captureEngine_.isCapturing()) return false;
    const auto [width, height] = streamSizeFor(
        displayAt(state_->isHeadless ? virtualDisplayIndex : state_->selectedDisplayIndex));
    try {
        videoEncoder_.configure(width, height, frameRate(), state_->negotiatedCodec == "hevc",
                                bitrateMbps);
        captureEngine_.updateStreamConfiguration(width, height, frameRate(),
                                                 state_->transportType == PavoTransportType::usb);
    } catch (const std::exception& error) {
        logger.error("Could not resize the running stream ({}); restarting it", error.what());
        return false;
    }
    // The tablet needs a picture that it can decode without the frames of the old size.
    videoEncoder_.requestKeyframe();
    return true;
}

void PavoMacController::toggleProMotion() {
    if (!admission_.peerSupportsProMotion) return;
    state_.edit().isProMotion = !state_->isProMotion;
    // The preset is the same, but applying it again carries the new refresh rate to the display
    // manager and the tablet.
    setDisplayPreset(state_->currentPreset);
    restartStream();
}

void PavoMacController::setDisplayMode(PavoScreenMode mode) {
    // Forced before the comparison, so that asking for mirror on a headless host already in extend
    // mode changes nothing.
    if (state_->isHeadless) mode = PavoScreenMode::extend;
    if (mode == state_->displayMode) return;

    state_.edit().displayMode = mode;
    // The index has to follow the mode, since displayAt and streamStatus go by the index.
    state_.edit().selectedDisplayIndex =
        mode == PavoScreenMode::mirror ? mainDisplayIndex : virtualDisplayIndex;
    settings_.setDisplayMode(mode);
    sendControlMessage(PavoScreenModeChange{mode});
    restartStream();
}

// Moving the display alters neither its size nor the capture, so the stream runs on without a
// restart.
void PavoMacController::setDisplayPosition(PavoScreenPosition position) {
    if (position == state_->displayPosition) return;
    state_.edit().displayPosition = position;
    settings_.setDisplayPosition(position);
    displayManager_.setDisplayPosition(position);
    sendControlMessage(PavoScreenPositionChange{position});
}

}  // namespace pavo
