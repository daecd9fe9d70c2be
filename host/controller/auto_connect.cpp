// When the host dials a tablet without being asked.

#include <algorithm>

#include "host/controller/controller.h"
#include "platform/text.h"

namespace pavo {
namespace {

// The intervals say how often the host looks, the pauses below how often it dials. After a dial at
// 0 s, the looks at 2 s and 4 s fall within the 5 s pause, and the one at 6 s may dial again.
constexpr auto autoConnectInterval = 2s;
constexpr auto usbAutoConnectInterval = 2500ms;

constexpr auto pauseBetweenDials = 5s;
constexpr auto pauseBetweenUsbDials = 10s;
// Counted for each peer by itself, unlike the two pauses above.
constexpr auto pauseBetweenTailscaleDials = 30s;

// No earlier attempt counts as due, and so does a pause that has just run out: with 5 s, an
// attempt at 0 s is due again at exactly 5 s.
bool isDue(std::optional<Instant> lastAttempt, Duration pause, Instant now) {
    return !lastAttempt || now - *lastAttempt >= pause;
}

}  // namespace

using controller::logger;

void PavoMacController::startAutoConnectTimers() {
    dialling_.usbAutoConnectTimer =
        main_.every(usbAutoConnectInterval, [this] { usbAutoConnectTick(); });
    dialling_.autoConnectTimer = main_.every(autoConnectInterval, [this] { autoConnectTick(); });
}

void PavoMacController::handleDiscoveredDevices(std::vector<PavoDiscoveredDevice> devices) {
    const auto myId = identity_.current();
    const auto myName = lowercased(identity_.deviceName());
    std::erase_if(devices, [&](const PavoDiscoveredDevice& device) {
        // The host's own advertisement can come back to it, and any one of id, name or Wi-Fi
        // address is enough to drop it.
        const bool isThisHost = device.deviceId() == myId || lowercased(device.name) == myName ||
                                (state_->myWifiIP && device.wifiIP() == state_->myWifiIP);
        return isThisHost || !device.isMobileDevice();
    });
    // Stored before the dial check, so that the list is current even when no dial may follow, and
    // because firstTrustedDevice searches the stored list.
    state_.edit().discoveredDevices = std::move(devices);

    if (!mayDialAutomatically()) return;
    if (const auto device = firstTrustedDevice()) {
        // Noted before the dial, so that a timer tick right after this one keeps its distance.
        dialling_.lastAutoConnectAttempt = main_.now();
        logger.notice("Discovered trusted tablet {} on Wi-Fi, auto-connecting immediately!",
                      asPrivate(device->name));
        connectToDiscoveredDevice(*device);
    }
}

void PavoMacController::autoConnectTick() {
    if (state_->isConnected) return;
    // Runs even when dialling is not allowed, as long as no tablet is connected.
    refreshAddresses();
    if (!mayDialAutomatically()) return;
    handleDisplayTopologyChange();
    if (attachedPad()) return;  // The USB tick serves it.

    if (const auto device = firstTrustedDevice()) {
        dialling_.lastAutoConnectAttempt = main_.now();
        logger.notice("Auto-connecting to trusted {} via Wi-Fi", asPrivate(device->name));
        connectToDiscoveredDevice(*device);
    } else if (state_->isHeadless) {
        // The last resort, tried only when no trusted tablet has been discovered.
        dialPairedTailscalePeer();
    }
}

void PavoMacController::usbAutoConnectTick() {
    const auto pad = attachedPad();
    if (!pad || !mayDialAutomatically()) return;
    // A second pause on top of the general one: 5 s after a USB attempt other dials may go ahead,
    // but the next USB attempt waits for 10 s.
    if (!isDue(dialling_.lastUsbAutoAttempt, pauseBetweenUsbDials, main_.now())) return;
    // Setting both times makes the Wi-Fi tick hold off as well. They stand even if the loop below
    // finds no device to dial.
    dialling_.lastUsbAutoAttempt = dialling_.lastAutoConnectAttempt = main_.now();

    if (!state_->myUsbIP) return connectViaUsbCable(*pad);
    for (const auto& device : state_->discoveredDevices) {
        const auto address = usbNetworkAddressOf(device);
        if (address && isTrusted(device.deviceId())) {
            return dialHost(*address, device.port(), device.name, PavoTransportType::usb);
        }
    }
}

// A lost link in its grace time and an expected handover count as busy, since a fresh dial would
// compete with the link that is due back.
bool PavoMacController::mayDialAutomatically() const {
    const bool isBusy = activeConnection() || state_->isExpectingHandover ||
                        linking_.displayGraceTimeoutTask.isActive();
    return !isBusy && state_->autoConnectEnabled && !state_->userDisconnectedManually &&
           isDue(dialling_.lastAutoConnectAttempt, pauseBetweenDials, main_.now());
}

bool PavoMacController::isTrusted(const std::optional<std::string>& deviceId) {
    if (!deviceId) return false;
    // A store that cannot be read trusts no one, so no automatic dial follows from it.
    const auto trusted = trustStore_.loadTrustedDevices();
    return trusted && trusted->contains(*deviceId);
}

std::optional<PavoDiscoveredDevice> PavoMacController::firstTrustedDevice() {
    for (const auto& device : state_->discoveredDevices) {
        if (isTrusted(device.deviceId())) return device;
    }
    return std::nullopt;
}

void PavoMacController::dialPairedTailscalePeer() {
    const auto paired = settings_.pairedTailscaleIPs();
    auto& attempts = dialling_.lastTailscalePeerAttempt;
    for (const auto& peer : state_->tailscalePeers) {
        // The entries pair a device id with its address. Both must fit: the address has to be this
        // peer's, and the id still trusted.
        const auto tablet = std::ranges::find_if(paired, [&](const auto& entry) {
            return entry.second == peer.ip && isTrusted(entry.first);
        });
        if (!peer.isOnline || tablet == paired.end()) continue;
        // A peer within its pause is passed over, not waited for. If A was dialled at 0 s, a tick
        // at 6 s skips A and can try B.
        if (attempts.contains(peer.ip) &&
            !isDue(attempts[peer.ip], pauseBetweenTailscaleDials, main_.now()))
            continue;

        dialling_.lastAutoConnectAttempt = attempts[peer.ip] = main_.now();
        logger.notice("Headless mode: Auto-connecting to paired Tailscale peer {}",
                      asPrivate(peer.name));
        return dialHost(peer.ip, servicePort, peer.name, PavoTransportType::tailscale,
                        tablet->first);
    }
}

}  // namespace pavo
