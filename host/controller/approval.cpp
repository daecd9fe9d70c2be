// A tablet that only the user can let in.

#include <algorithm>

#include "host/controller/controller.h"
#include "platform/text.h"

namespace pavo {
namespace {

constexpr auto approvalTimeout = 120s;

}  // namespace

using controller::logger;

void PavoMacController::askForApproval(const PavoHello& hello) {
    revokeAdmission();
    const auto connection = activeConnection();
    admission_.waitingConnection = connection;
    state_.edit().pendingAuth = PavoPendingAuth{
        .deviceId = hello.deviceId,
        .deviceName = hello.deviceName,
        .deviceKind = hello.deviceKind,
        .remoteAddress = connection->remoteEndpoint().text(),
        .hello = hello,
    };
    setStatus("Authorization required for " + hello.deviceName);
    logger.error("Security: Device {} ({}) requires host approval", asPrivate(hello.deviceName),
                 asPrivate(hello.deviceId));

    linking_.handshakeTimeoutTask = authorizationTimeout(hello.deviceName);
    sendControlMessage(PavoAuthPrompt{identity_.deviceName(), "Host approval required"});
    showSetupWindowForPendingAuth();
}

void PavoMacController::showSetupWindowForPendingAuth() {
    main_.post(lifetime_.guard([this] {
        if (state_->pendingAuth) setupWindow_.show(*this, /*floating=*/true);
    }));
}

/// The request outlives its link, so that the user can still answer it.
Task PavoMacController::authorizationTimeout(std::string deviceName) {
    co_await sleep(main_, approvalTimeout);
    disconnectWithStatus(fmt::format("Authorization timed out for {}.", deviceName));
}

void PavoMacController::approvePendingAuth() {
    const auto request = state_->pendingAuth;
    if (!request) return;
    const auto token = trust(request->deviceId);
    if (!token) return setStatus("Could not save pairing securely");

    const bool isWaiting = isRequesterWaiting();
    clearPendingAuth();
    if (isWaiting) {
        // The stream may take a moment to start, and the answer must not run out meanwhile.
        linking_.handshakeTimeoutTask.cancel();
        completeAdmission(request->hello, *token, /*isNewPairing=*/false);
    } else {
        redialApproved(*request);
    }
}

void PavoMacController::redialApproved(const PavoPendingAuth& request) {
    setStatus(fmt::format("Trusted {} — reconnecting…", request.deviceName));

    const auto& devices = state_->discoveredDevices;
    const auto found = std::ranges::find_if(devices, [&](const PavoDiscoveredDevice& device) {
        return device.deviceId() == request.deviceId ||
               lowercased(device.name) == lowercased(request.deviceName);
    });
    if (found != devices.end()) return connectToDiscoveredDevice(*found, PavoTransportType::wifi);

    const auto address = state_->connectedTabletWifiIP.value_or(request.hello.wifiIP.value_or(""));
    if (address.empty()) return;
    dialHost(address, servicePort, request.deviceName, PavoTransportType::wifi, request.deviceId);
}

/// Touches only the link that asked: once that has gone, another may be the active one.
void PavoMacController::rejectPendingAuth() {
    if (!state_->pendingAuth) return;
    if (isRequesterWaiting()) {
        sendControlMessage(PavoAuthReject{"Connection rejected by Mac host"});
        return disconnect(/*userInitiated=*/true);
    }
    clearPendingAuth();
    // The request kept its words in the status after its link had gone.
    if (!activeConnection()) setStatus(controller::disconnectedStatus);
}

/// The user's answer is for the link that asked, and not for whichever has taken its place.
bool PavoMacController::isRequesterWaiting() const {
    const auto waiting = admission_.waitingConnection.lock();
    return waiting && waiting == activeConnection();
}

void PavoMacController::clearPendingAuth() {
    state_.edit().pendingAuth.reset();
    admission_.waitingConnection.reset();
    setupWindow_.setFloating(false);
}

}  // namespace pavo
