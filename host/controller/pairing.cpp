// The pairing code, and what the host remembers of paired tablets.

#include <algorithm>

#include "host/controller/controller.h"
#include "platform/random.h"
#include "platform/text.h"
#include "shared/discovery/host_address.h"

namespace pavo {
namespace {

// Works on its own copy of the map, so a stored map can be trimmed within one expression; a key
// that is absent changes nothing.
TextMap without(TextMap map, const std::string& key) {
    map.erase(key);
    return map;
}

}  // namespace

// The id is the credential's own when there is one, so that the two agree within a payload;
// without a credential the current identity stands in.
PavoPairingPayload PavoMacController::pairingPayload() const {
    const auto& credential = state_->transportCredential;
    return {
        .name = identity_.deviceName(),
        .deviceId = credential ? credential->identity : identity_.current(),
        .wifiIP = state_->myWifiIP,
        .tailscaleIP = state_->myTailscaleIP,
        .usbIP = state_->myUsbIP,
        .port = servicePort,
        .pairingToken = state_->activeQRPairingToken,
        .transportCredential = credential,
        .timestamp = main_.wallTime(),
    };
}

// The token and its time of issue live in different places and must be renewed together.
void PavoMacController::renewPairingToken() {
    state_.edit().activeQRPairingToken = makeUuid();
    admission_.qrIssuedAt = main_.wallTime();
}

void PavoMacController::reloadPairedDevices() {
    const auto ids = trustedDeviceIds();
    if (!ids) return;  // The last list is truer than an empty one.

    const auto names = settings_.pairedDeviceNames();
    std::vector<PairedDevice> devices;
    // A trusted device without a stored name is still listed, as "iPad".
    for (const auto& id : *ids) devices.push_back({id, names.contains(id) ? names.at(id) : "iPad"});
    // Names are compared in lower case, and equal ones keep the order of the trusted ids.
    std::ranges::stable_sort(devices, {},
                             [](const PairedDevice& device) { return lowercased(device.name); });
    state_.edit().pairedDevices = std::move(devices);
}

void PavoMacController::savePairedDeviceName(const std::string& name, const std::string& deviceId) {
    auto names = settings_.pairedDeviceNames();
    if (names.contains(deviceId) && names[deviceId] == name) return;
    names[deviceId] = name;
    settings_.setPairedDeviceNames(std::move(names));
}

void PavoMacController::rememberTailscaleIP(const std::optional<std::string>& address,
                                            const std::string& deviceId) {
    if (!address || !isTailscaleAddress(*address)) return;
    auto addresses = settings_.pairedTailscaleIPs();
    // The exchange puts the new address in and yields the old one, empty for a new id, so the
    // settings are written only on a difference.
    if (std::exchange(addresses[deviceId], *address) == *address) return;
    settings_.setPairedTailscaleIPs(std::move(addresses));
}

// The id is a copy, since reloadPairedDevices replaces the list from which a caller may have taken
// it.
void PavoMacController::removePairedDevice(std::string id) {
    // Trust goes first: if it cannot be withdrawn, the name, the address and the link stay as they
    // are.
    if (!trustStore_.untrustDevice(id)) return setStatus("Could not remove the device");

    settings_.setPairedDeviceNames(without(settings_.pairedDeviceNames(), id));
    settings_.setPairedTailscaleIPs(without(settings_.pairedTailscaleIPs(), id));
    if (admission_.authenticatedPeerId == id) disconnect(/*userInitiated=*/true);
    reloadPairedDevices();

    // Last, so that the status of a failure stays.
    if (updateCredentialLedger(
            [&](PavoCredentialLedger& ledger, WallTime) { ledger.forgetDevice(id); })) {
        setStatus("Device removed");
    }
}

}  // namespace pavo
