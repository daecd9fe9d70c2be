// The hello: whether a tablet is let in, and the welcome that it gets.

#include <algorithm>

#include "host/controller/controller.h"
#include "host/controller/stream_size.h"
#include "platform/random.h"
#include "shared/credentials/pairing_policy.h"

namespace pavo {

using controller::logger;

void PavoMacController::handleHello(const PavoHello& hello) {
    // While a refusal is under way the link gets no second try: further hellos are dropped without
    // an answer.
    if (linking_.refusalTask.isActive()) return;
    // Checked this early because completeAdmission unwraps the same result without a test, also
    // for a hello that has waited for approval.
    if (!supportedPanelSize(hello.pixelWidth, hello.pixelHeight)) {
        return disconnectWithStatus("Peer requested unsupported display dimensions");
    }
    // A repeated hello on an admitted link skips the key check, but still goes through the policy
    // below.
    if (!isAuthenticated() && !isLinkKeyAccepted()) return refuseLinkKey();
    // Comes before the trust decision, since redialApproved may need the Wi-Fi address noted here
    // once the user has said yes.
    noteTablet(hello);
    refreshHeadless();

    // Serves both keyring failures below, reading and storing. The rejection goes out first
    // because it needs the link that the next call ends.
    const auto refuseForLackOfKeyring = [this] {
        sendControlMessage(PavoAuthReject{"Mac Keychain unavailable — could not save pairing"});
        disconnectWithStatus("Could not save pairing securely");
    };
    // Nothing means that the keyring could not be read. An empty map is a different case and goes
    // on to the policy.
    auto trustedTokens = trustStore_.loadTrustedDevices();
    if (!trustedTokens) return refuseForLackOfKeyring();

    const auto decision = PavoPairingPolicy::evaluate({
        .helloToken = hello.authToken,
        .deviceId = hello.deviceId,
        .trustedTokens = std::move(*trustedTokens),
        .activeQRToken = state_->activeQRPairingToken,
        .qrIssuedAt = admission_.qrIssuedAt,
        .now = main_.wallTime(),
        .transportType = state_->transportType,
        .isOutboundConnection = dialling_.outboundDial.has_value(),
        .isHeadless = state_->isHeadless,
        .autoApproveHeadless = state_->autoApproveHeadless,
        .autoTrustUSB = state_->autoTrustUSB,
    });
    if (!decision.isTrusted) return askForApproval(hello);

    clearPendingAuth();
    const auto token = trust(hello.deviceId);
    if (!token) return refuseForLackOfKeyring();
    // Only a QR token counts as a new pairing; a tablet that the user approves is admitted with
    // false.
    completeAdmission(hello, *token, decision.reason == PavoPairingPolicy::Reason::qrToken);
}

// An absent or empty address leaves the last known one in place.
void PavoMacController::noteTablet(const PavoHello& hello) {
    admission_.peerSupportsProMotion = hello.isProMotion;
    if (hello.wifiIP && !hello.wifiIP->empty()) {
        state_.edit().connectedTabletWifiIP = hello.wifiIP;
        logger.notice("Discovered tablet Wi-Fi IP: {}", asPrivate(*hello.wifiIP));
    }
    if (hello.tailscaleIP && !hello.tailscaleIP->empty()) {
        state_.edit().connectedTabletTailscaleIP = hello.tailscaleIP;
        logger.notice("Discovered tablet Tailscale IP: {}", asPrivate(*hello.tailscaleIP));
    }
}

/// Gives the token under which the device is trusted from now on, or nothing when the keyring
/// cannot keep it.
std::optional<std::string> PavoMacController::trust(const std::string& deviceId) {
    // A device without an entry reads as an empty string and gets a fresh token, while a known one
    // keeps the token that it has.
    auto token = trustStore_.loadTrustedDevices().value_or(TextMap{})[deviceId];
    if (token.empty()) token = makeUuid();
    // Stored before it is handed out, so that no tablet is welcomed with a token that the host
    // failed to keep.
    if (!trustStore_.trustDevice(deviceId, token)) return std::nullopt;
    return token;
}

void PavoMacController::completeAdmission(const PavoHello& hello, const std::string& token,
                                          bool isNewPairing) {
    state_.edit().connectedDeviceName = hello.deviceName;
    // No result means that the hello did not pass, and the link stays unauthenticated. Otherwise
    // the result says whether new credentials follow the welcome.
    const auto rotation = verifyHello(hello, isNewPairing);
    if (!rotation) return;

    // Only now, with every check passed, may the tablet's input and requests through.
    live_.lock()->isAuthenticated = true;
    admission_.authenticatedPeerId = hello.deviceId;

    savePairedDeviceName(hello.deviceName, hello.deviceId);
    rememberTailscaleIP(hello.tailscaleIP, hello.deviceId);
    reloadPairedDevices();
    // A QR token that has let a tablet in is replaced at once.
    if (isNewPairing) renewPairingToken();

    // Set before makeWelcome, which reads the codec from the state. A list without "hevc", even an
    // empty one, gives "h264".
    state_.edit().negotiatedCodec =
        std::ranges::count(hello.supportedCodecs, "hevc") > 0 ? "hevc" : "h264";
    sendControlMessage(makeWelcome(hello, token));
    if (rotation == PavoRotationAction::issue) issueCredentialRotation(hello.deviceId);
    startStreaming(*supportedPanelSize(hello.pixelWidth, hello.pixelHeight), hello.isProMotion);
}

/// Takes from the link all that an admission gave it: its say, its picture and its input.
void PavoMacController::revokeAdmission() {
    // The flag falls first, so that the other threads find the link unauthenticated while the
    // stream is still being stopped.
    live_.lock()->isAuthenticated = false;
    admission_.authenticatedPeerId.reset();
    stopStreaming();
}

// A headless host announces extend mode and the virtual display, whatever the user's stored
// choices are. The frame rate depends on the transport too: a ProMotion tablet gets 120 over USB
// but 60 over Wi-Fi.
PavoWelcome PavoMacController::makeWelcome(const PavoHello& hello, const std::string& token) const {
    const HostState& state = *state_;
    return {
        .sessionId = makeUuid(),
        .hostName = identity_.deviceName(),
        .chosenCodec = state.negotiatedCodec,
        .targetWidth = hello.pixelWidth,
        .targetHeight = hello.pixelHeight,
        .targetFps = controller::frameRate(state.transportType, hello.isProMotion),
        .audioEnabled = live_.lock()->isAudioEnabled,
        .sessionToken = token,
        .transportType = std::string(rawValue(state.transportType)),
        .macWifiIP = state.myWifiIP,
        .macTailscaleIP = state.myTailscaleIP,
        .macUsbIP = state.myUsbIP,
        .displayMode =
            std::string(rawValue(state.isHeadless ? PavoScreenMode::extend : state.displayMode)),
        .activeDisplayIndex = state.isHeadless ? virtualDisplayIndex : state.selectedDisplayIndex,
        .displayPosition = std::string(rawValue(state.displayPosition)),
        .isHeadless = state.isHeadless,
    };
}

}  // namespace pavo
