// Start-up and shutdown.

#include "host/controller/controller.h"

namespace pavo {

using controller::logger;
using Probe = PavoScreenManager::VirtualDisplayProbe;

PavoMacController::PavoMacController(const Platform& platform, Scheduler& main,
                                     PavoKeychain& keychain, DeviceIdentity& identity,
                                     SetupWindow& setupWindow)
    : platform_(platform),
      main_(main),
      keychain_(keychain),
      identity_(identity),
      setupWindow_(setupWindow) {
    // State first, then callbacks, then services: wireServices has to precede startServices, or an
    // early event would find no one to take it.
    renewPairingToken();
    applyStoredSettings();
    state_.edit().launchAtLogin = launchAtLoginManager_.isEnabled();
    state_.edit().isHeadless = displayManager_.isHeadless();
    askForPermissions();
    wireServices();
    startServices();
}

PavoMacController::~PavoMacController() {
    // Ended before the disconnect, so that work posted under the guard cannot run on a controller
    // that is being taken apart. The disconnect itself needs the members, which are still whole
    // here.
    lifetime_.end();
    disconnect();
}

Size PavoMacController::tabletPixelSize() const {
    return {displayManager_.nativePixelWidth(), displayManager_.nativePixelHeight()};
}

void PavoMacController::wireServices() {
    videoEncoder_.setDelegate(this);
    captureEngine_.setDelegate(this);
    usbmuxClient_.delegate = this;

    usbBridge_.onBridgeFailed = [this](const std::string& message) {
        // Kept with the dial as well as shown, so that the reason is still known when the dial
        // itself fails later. Without a dial it is only shown.
        if (dialling_.outboundDial) dialling_.outboundDial->bridgeFailure = message;
        setStatus(message);
    };
    displayManager_.onDisplayConfigurationChanged = [this] { handleDisplayTopologyChange(); };
    powerManager_.onSystemWillSleep = [this] { handleSystemSleep(); };
    powerManager_.onSystemDidWake = [this] { handleSystemWake(); };
    browser_.onDevicesUpdated = [this](const auto& devices) { handleDiscoveredDevices(devices); };
    // The list is replaced whole and dials nothing by itself; autoConnectTick reads it on a later
    // turn.
    tailscaleMonitor_.onPeersUpdated = [this](const auto& peers) {
        state_.edit().tailscalePeers = peers;
    };
    // A command that is missing or failed knows nothing, but one that answers without an address
    // means that the tailnet is down.
    tailscaleMonitor_.onSelfUpdated = [this](const auto& address, bool isAnswer) {
        if (address || isAnswer) state_.edit().myTailscaleIP = address;
    };
}

void PavoMacController::startServices() {
    refreshAddresses();
    handleDisplayTopologyChange();

    // The result only goes to the log here. Without virtual displays the host still starts, since
    // mirroring does not need them.
    if (const auto probe = displayManager_.probeVirtualDisplaySupport();
        probe == Probe::available) {
        logger.notice("Virtual display private API: available");
    } else {
        logger.error(
            "Virtual display private API unavailable: {}",
            probe == Probe::classesMissing ? "classes missing" : "applySettings selector missing");
    }

    usbmuxClient_.startMonitoring();
    browser_.start();
    tailscaleMonitor_.start();
    // Follows the first look at addresses and displays above, which the ticks build on.
    startAutoConnectTimers();

    // Ready it is only if it can listen; otherwise the status says why it cannot.
    showReadyStatus();
    createOrUpdateListener();
}

void PavoMacController::showReadyStatus() {
    // Tested before headless, so a headless host without virtual displays shows the limitation and
    // not that it is ready.
    if (displayManager_.probeVirtualDisplaySupport() != Probe::available) {
        setStatus(
            "Extend mode unsupported on this macOS — Mirror mode still works. Ready for "
            "connections.");
    } else if (state_->isHeadless) {
        setStatus("Headless Mac mini ready — waiting for tablet");
    } else {
        setStatus("Ready for connection (Wi-Fi, USB, Tailscale)");
    }
}

}  // namespace pavo
