// The standing preferences, and the factory reset.

#include "host/controller/controller.h"

namespace pavo {

using controller::logger;

// Where nothing is stored, the value of a fresh HostState stands in. factoryReset calls this again
// after erasing the settings, which is how the defaults return to the state.
void PavoMacController::applyStoredSettings() {
    const HostState defaults;
    HostState& state = state_.edit();
    state.currentPreset = settings_.displayPreset().value_or(defaults.currentPreset);
    state.currentQuality = settings_.streamQuality().value_or(defaults.currentQuality);
    state.displayMode = settings_.displayMode().value_or(defaults.displayMode);
    state.displayPosition = settings_.displayPosition().value_or(defaults.displayPosition);
    state.autoConnectEnabled = settings_.autoConnect().value_or(defaults.autoConnectEnabled);
    state.autoApproveHeadless =
        settings_.autoApproveHeadless().value_or(defaults.autoApproveHeadless);
    // These two getters yield a plain value, so no default is put in here.
    state.autoTrustUSB = settings_.autoTrustUSB();
    state.keepHeadlessDisplayActive = settings_.keepHeadlessDisplayActive();
    // The display manager is handed the position directly, as setDisplayPosition does on a later
    // change.
    displayManager_.displayPosition = state.displayPosition;
}

void PavoMacController::toggleAutoConnect() {
    state_.edit().autoConnectEnabled = !state_->autoConnectEnabled;
    // edit() changes the value at once and puts off only the notice to observers, so this already
    // reads the toggled value.
    settings_.setAutoConnect(state_->autoConnectEnabled);
}

void PavoMacController::toggleAutoApproveHeadless() {
    state_.edit().autoApproveHeadless = !state_->autoApproveHeadless;
    settings_.setAutoApproveHeadless(state_->autoApproveHeadless);
}

void PavoMacController::toggleLaunchAtLogin() {
    // The state takes the manager's answer, not the value asked for, so the two agree even when
    // the change is not made.
    state_.edit().launchAtLogin = launchAtLoginManager_.setEnabled(!state_->launchAtLogin);
}

void PavoMacController::setAutoTrustUSB(bool isOn) {
    state_.edit().autoTrustUSB = isOn;
    settings_.setAutoTrustUSB(isOn);
}

void PavoMacController::setKeepHeadlessDisplayActive(bool isOn) {
    state_.edit().keepHeadlessDisplayActive = isOn;
    settings_.setKeepHeadlessDisplayActive(isOn);
    updateHeadlessDisplay();
}

// A failure to erase the settings or to replace the secrets is only noted at first, so that the
// state, the lists and the listener are still reset. The result is judged at the end, and true
// means that each of the checked steps succeeded.
bool PavoMacController::factoryReset() {
    disconnect();
    clearPendingAuth();
    renewPairingToken();
    dialling_.lastTailscalePeerAttempt.clear();

    const bool isSettingsErased = settings_.reset();
    applyStoredSettings();
    displayManager_.applySettings(state_->currentPreset, /*proMotion=*/false);
    // These setters store their value as well, so they must come after the settings are erased.
    setKeepHeadlessDisplayActive(true);
    setAutoTrustUSB(true);

    HostState& state = state_.edit();
    state.selectedDisplayIndex = virtualDisplayIndex;
    state.userDisconnectedManually = false;
    state.connectedDeviceName.clear();
    state.connectedTabletWifiIP.reset();
    state.connectedTabletTailscaleIP.reset();

    // The identity comes before the ledger, which is made under it.
    const bool hasNewIdentity = keychain_.deleteAll() && identity_.renew();
    // The cached ledger goes even when the secrets could not be replaced; a new one is loaded only
    // under a new identity.
    cacheCredentialLedger(std::nullopt);
    reloadPairedDevices();
    createOrUpdateListener();
    refreshAddresses();

    if (!hasNewIdentity) {
        setStatus(controller::failedResetStatus);
        logger.error("Factory reset failed: the keyring's secrets could not be replaced");
        return false;
    }
    if (!loadCredentialLedger()) return false;
    if (!isSettingsErased) {
        // They would come back at the next start.
        setStatus("Could not erase the stored settings. Reset again.");
        logger.error("Factory reset failed: the preferences could not be removed");
        return false;
    }

    setStatus("App reset to factory defaults");
    logger.notice("Mac app reset to factory settings executed successfully.");
    return true;
}

}  // namespace pavo
