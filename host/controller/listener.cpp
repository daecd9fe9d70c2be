// How tablets reach the host: its addresses, the listener and the Bonjour advertisement.

#include "host/controller/controller.h"
#include "shared/connection/tls_parameters.h"
#include "shared/discovery/host_address.h"
#include "shared/discovery/network_info.h"

namespace pavo {
namespace {

constexpr auto listenerRetryDelay = 1500ms;

/// The user may set the clock, which a timer does not follow.
constexpr Seconds longestKeyTimeWait = 1h;

std::string privateAddress(const std::optional<std::string>& address) {
    return asPrivate(address.value_or("none"));
}

std::string privateAddresses(const auto& pair) {
    return asPrivate(
        fmt::format("({}, {})", pair.first.value_or("none"), pair.second.value_or("none")));
}

PavoTransportType transportOf(const NetworkInterfaces& interfaces, const std::string& peer) {
    if (isUsbLinkLocalPeer(interfaces, peer)) return PavoTransportType::usb;
    return isTailscaleAddress(peer) ? PavoTransportType::tailscale : PavoTransportType::wifi;
}

}  // namespace

using controller::logger;

void PavoMacController::refreshAddresses() {
    const auto found = PavoNetworkInfo::current(platform_.networkInterfaces);
    HostState& state = state_.edit();
    if (found.wifiIP != state.myWifiIP || found.usbIP != state.myUsbIP) {
        logger.notice("Network IP changed (Wi-Fi: {} -> {}, USB: {} -> {})",
                      privateAddress(state.myWifiIP), privateAddress(found.wifiIP),
                      privateAddress(state.myUsbIP), privateAddress(found.usbIP));
    }
    state.myWifiIP = found.wifiIP;
    state.myUsbIP = found.usbIP;
    if (found.tailscaleIP) state.myTailscaleIP = found.tailscaleIP;
    listening_.stableUsbIP.read(found.usbIP);

    const std::pair addresses{state.myWifiIP, listening_.stableUsbIP.value()};
    if (listening_.advertisement && addresses != listening_.lastAdvertisedAddresses) {
        logger.notice("Re-advertising Bonjour: {} -> {}",
                      privateAddresses(listening_.lastAdvertisedAddresses),
                      privateAddresses(addresses));
        readvertiseBonjour();
    }
}

/// Whatever keeps the host from listening, be it the keyring or the port, may pass, so it tries
/// until it can.
void PavoMacController::createOrUpdateListener() {
    if (!listenWithAcceptedKeys()) {
        listening_.incomingListener.reset();
        listening_.advertisement.reset();
        listening_.retryTimer = main_.after(listenerRetryDelay, [this] { retryListening(); });
        return;
    }
    readvertiseBonjour();
    if (listening_.retryTimer && !activeConnection()) showReadyStatus();
    listening_.retryTimer.reset();
    listening_.lastFailure.clear();
}

void PavoMacController::retryListening() {
    // That a reset has left the secrets in place is still true when the keyring answers again.
    const bool showsFailedReset = state_->statusMessage == controller::failedResetStatus;
    createOrUpdateListener();
    if (showsFailedReset) setStatus(controller::failedResetStatus);
}

bool PavoMacController::listenWithAcceptedKeys() {
    const auto* ledger = loadCredentialLedger();
    if (ledger == nullptr) return false;
    const auto now = main_.wallTime();
    followKeyTimes(*ledger, now);
    const auto credentials = ledger->acceptedCredentials(now);
    if (credentials.empty()) {
        setStatus("Pairing expired. Scan the Mac QR code on the iPad again.");
        return false;
    }

    try {
        auto keys = PavoTLS::makeParameters(credentials);
        if (listening_.incomingListener) {
            listening_.incomingListener->setKeys(std::move(keys));
            logger.notice("Listener keys renewed ({} accepted)", credentials.size());
            return true;
        }
        listening_.incomingListener = platform_.network.listen(
            servicePort, std::move(keys), lifetime_.guard([this](std::unique_ptr<Link> link) {
                const auto parcel = std::make_shared<std::unique_ptr<Link>>(std::move(link));
                main_.post(lifetime_.guard(
                    [this, parcel] { handleIncomingConnection(std::move(*parcel)); }));
            }));
    } catch (const std::runtime_error& error) {
        reportListenerFailure(error.what());
        return false;
    }
    logger.notice("Universal incoming listener & Bonjour broadcast ready on port {} (name: {})",
                  servicePort, asPrivate(identity_.deviceName()));
    return true;
}

/// A key's time ends, or begins, without a change to the ledger; the listener follows at once.
void PavoMacController::followKeyTimes(const PavoCredentialLedger& ledger, WallTime now) {
    const auto next = ledger.nextAcceptanceChange(now);
    if (!next) return listening_.keyTimeTimer.reset();
    const auto wait =
        std::chrono::ceil<Duration>(std::min(Seconds(*next - now), longestKeyTimeWait));
    listening_.keyTimeTimer = main_.after(wait, [this] { createOrUpdateListener(); });
}

void PavoMacController::reportListenerFailure(const std::string& description) {
    if (std::exchange(listening_.lastFailure, description) != description) {
        logger.error("Failed to create universal incoming listener: {}", description);
    }
    // A tablet that the host dialled needs no listener, and its status matters more.
    if (!activeConnection()) {
        setStatus(fmt::format("Network listener failed ({}) — retrying…", description));
    }
}

void PavoMacController::readvertiseBonjour() {
    auto service = makeBonjourService();
    if (listening_.advertisement) {
        listening_.advertisement->updateTxt(std::move(service.txtRecord));
    } else {
        listening_.advertisement = platform_.bonjour.advertise(std::move(service));
    }
    listening_.lastAdvertisedAddresses = {state_->myWifiIP, listening_.stableUsbIP.value()};
}

BonjourService PavoMacController::makeBonjourService() const {
    using Device = PavoDiscoveredDevice;
    TxtRecord record{
        {Device::txtKindKey, "Mac"},
        {Device::txtPortKey, std::to_string(servicePort)},
        {Device::txtDeviceIdKey, identity_.current()},
    };
    const auto add = [&](const std::string& key, const std::optional<std::string>& address) {
        if (address && !address->empty()) record[key] = *address;
    };
    add(Device::txtWifiIPKey, state_->myWifiIP);
    add(Device::txtUsbIPKey, listening_.stableUsbIP.value());
    return {identity_.deviceName(), Device::serviceType, servicePort, std::move(record)};
}

void PavoMacController::handleIncomingConnection(std::unique_ptr<Link> link) {
    // When both sides dial at once, the host's own unfinished dial gives way.
    const bool isStillDialling =
        dialling_.outboundDial && !isAuthenticated() && !state_->isConnected;
    if (activeConnection() && !isStillDialling && !state_->isExpectingHandover) return;

    const auto peer = link->remoteEndpoint().text();
    logger.notice("Incoming connection accepted from: {} (handover: {})", asPrivate(peer),
                  state_->isExpectingHandover);
    linking_.handoverTimeoutTask.cancel();
    dialling_.outboundDial.reset();

    HostState& state = state_.edit();
    state.isExpectingHandover = false;
    state.userDisconnectedManually = false;
    state.connectedEndpoint = peer;

    const auto transport = transportOf(platform_.networkInterfaces, peer);
    setupConnection(std::make_shared<PavoConnection>(std::move(link), transport), "Connecting…");
}

}  // namespace pavo
