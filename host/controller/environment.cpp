// The machine around the host: its permissions, its monitors, its sleep.

#include "host/controller/controller.h"

namespace pavo {
namespace {

// Keeps the controller's state in step with the Mac's permissions, monitors and sleep. Missing
// permissions are requested once and then polled until both are granted. A monitor change first
// updates the headless flag and the display mode, and then creates or removes the virtual display
// by that flag. Waking takes the same path after refreshing the addresses, and then sees to the
// listener and the capture.
constexpr auto permissionPollInterval = 1500ms;
constexpr auto setupWindowDelay = 600ms;

}  // namespace

using controller::logger;

void PavoMacController::askForPermissions() {
    // Read first, so that only permissions still missing are requested.
    refreshPermissions();
    if (!state_->isScreenCaptureTrusted) platform_.permissions.request(Permission::screenCapture);
    if (!state_->isAccessibilityTrusted) platform_.permissions.request(Permission::accessibility);

    // This rests on the state read before the requests; a grant made in answer to them is noticed
    // by the poll.
    const bool isAnyMissing = !state_->isScreenCaptureTrusted || !state_->isAccessibilityTrusted;
    if (isAnyMissing) {
        permissionPollTimer_ =
            main_.every(permissionPollInterval, [this] { refreshPermissions(); });
    }
    // The window also opens with both permissions granted, as long as onboarding is not completed.
    if (isAnyMissing || !settings_.hasCompletedOnboarding()) {
        setupWindowTimer_ =
            main_.after(setupWindowDelay, [this] { setupWindow_.show(*this, /*floating=*/false); });
    }
}

void PavoMacController::refreshPermissions() {
    HostState& state = state_.edit();
    state.isAccessibilityTrusted = platform_.permissions.isGranted(Permission::accessibility);
    state.isScreenCaptureTrusted = platform_.permissions.isGranted(Permission::screenCapture);
    // The poll ends itself here, since this is also its callback. One permission out of two keeps
    // it running.
    if (state.isAccessibilityTrusted && state.isScreenCaptureTrusted) permissionPollTimer_.reset();
}

void PavoMacController::refreshHeadless() {
    const bool isHeadless = displayManager_.isHeadless();
    // Only a flip of the flag goes further; adding a second monitor to a first does not reposition
    // anything.
    if (isHeadless == state_->isHeadless) return;
    state_.edit().isHeadless = isHeadless;
    logger.notice("Display topology changed -> isHeadless: {}", isHeadless);

    // The virtual display takes the place of the last monitor, and gives it back to the next.
    displayManager_.setDisplayPosition(state_->displayPosition);
}

void PavoMacController::followHeadless() {
    refreshHeadless();
    powerManager_.setHeadlessActivity(state_->isHeadless);

    // There is nothing to mirror. The stored choice stays, for a start with a monitor.
    if (state_->isHeadless && state_->displayMode == PavoScreenMode::mirror) {
        state_.edit().displayMode = PavoScreenMode::extend;
        state_.edit().selectedDisplayIndex = virtualDisplayIndex;
    }
}

void PavoMacController::handleDisplayTopologyChange() {
    followHeadless();
    updateHeadlessDisplay();
}

void PavoMacController::updateHeadlessDisplay() {
    if (state_->isHeadless && state_->keepHeadlessDisplayActive) {
        // One virtual display is enough, so repeated topology changes do not create another.
        if (displayManager_.displayId() != noDisplay) return;
        if (displayManager_.probeVirtualDisplaySupport() !=
            PavoScreenManager::VirtualDisplayProbe::available)
            return;
        const Size size = streaming_.lastPixelSize;
        displayManager_.createVirtualDisplay(size.width, size.height, "Pavoline Headless",
                                             state_->currentPreset, /*proMotion=*/false);
        return;
    }
    // A live link, an open handover window or a running grace period each keep the display, so a
    // monitor change does not take it from a tablet that is using it or may be coming back.
    const bool isHeldForTablet = activeConnection() || state_->isExpectingHandover ||
                                 linking_.displayGraceTimeoutTask.isActive();
    if (!isHeldForTablet) displayManager_.destroyVirtualDisplay();
}

void PavoMacController::releaseVirtualDisplay() {
    // A display kept for headless use outlives the link. Unlike updateHeadlessDisplay, this does
    // not ask whether a tablet still holds the display; that is up to the caller.
    if (state_->isHeadless && state_->keepHeadlessDisplayActive) return;
    displayManager_.destroyVirtualDisplay();
}

void PavoMacController::handleSystemSleep() {
    powerManager_.setStreaming(false);
    // Only the capture is stopped below; the link is not closed here, which lets handleSystemWake
    // resume the stream.
    if (!state_->isConnected) return;
    captureEngine_.stop();
    resetTelemetry();
}

void PavoMacController::handleSystemWake() {
    refreshAddresses();
    handleDisplayTopologyChange();
    // A key's time may have ended during the sleep, which the timer that waits for it does not
    // count.
    if (!listening_.incomingListener || listening_.keyTimeTimer) createOrUpdateListener();
    // If the link was lost in the meantime, or capture is already running, there is nothing to
    // restart.
    if (state_->isConnected && !captureEngine_.isCapturing()) restartStream();
}

}  // namespace pavo
