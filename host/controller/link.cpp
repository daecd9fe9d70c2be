// The life of the one link: how it becomes the active one, and the ways in which it ends.

#include "host/controller/controller.h"

namespace pavo {
namespace {

constexpr auto usbHandshakeTimeout = 6s;
constexpr auto networkHandshakeTimeout = 30s;

/// How long the virtual display, and the windows on it, wait for a tablet that was lost.
constexpr auto reconnectWindow = 6s;

}  // namespace

using controller::logger;

void PavoMacController::setupConnection(const Connection& connection, std::string deviceName) {
    const auto transport = connection->transportType();
    logger.notice("Setting up connection for: {} via {}", asPrivate(deviceName),
                  rawValue(transport));

    replaceConnection(connection);
    state_.edit().transportType = transport;
    state_.edit().connectedDeviceName = std::move(deviceName);
    linking_.handshakeTimeoutTask = handshakeWatchdog(
        transport == PavoTransportType::usb ? usbHandshakeTimeout : networkHandshakeTimeout);
    connection->start(*this, lifetime_.watch());
}

void PavoMacController::disconnect(bool userInitiated, bool keepVirtualDisplay) {
    replaceConnection(nullptr);
    powerManager_.setStreaming(false);
    usbBridge_.stop();
    dialling_.outboundDial.reset();
    if (!keepVirtualDisplay) releaseVirtualDisplay();

    if (userInitiated) {
        state_.edit().userDisconnectedManually = true;
        clearPendingAuth();
    }
    state_.edit().connectedEndpoint.clear();
    if (!state_->pendingAuth) setStatus(controller::disconnectedStatus);
}

void PavoMacController::disconnectWithStatus(std::string status) {
    disconnect();
    setStatus(std::move(status));
}

/// Nothing that waits on behalf of the old link outlives this, so no task need ask whether its link
/// is still the active one.
void PavoMacController::replaceConnection(Connection connection) {
    linking_.handshakeTimeoutTask.cancel();
    linking_.refusalTask.cancel();
    linking_.displayGraceTimeoutTask.cancel();
    linking_.lateUsbDeviceIds.clear();
    revokeAdmission();

    const auto previous = std::exchange(live_.lock()->activeConnection, std::move(connection));
    if (previous) previous->close();
}

Task PavoMacController::handshakeWatchdog(Duration timeout) {
    co_await sleep(main_, timeout);
    disconnectWithStatus("Pairing timed out. Scan the current Mac QR code on iPad.");
}

void PavoMacController::connectionDidOpen(const Connection& connection) {
    whileActive(connection, [this] {
        logger.notice("PavoConnection didOpen with: {}", asPrivate(state_->connectedDeviceName));
        setStatus(fmt::format("Handshake with {}…", state_->connectedDeviceName));
    });
}

void PavoMacController::connectionDidFail(const Connection& connection,
                                          const PavoConnectionError& error) {
    logger.error("PavoConnection failed with error: {}", error.description);
    whileActive(connection, [this, error] {
        if (!redialNextCandidate(error)) handleConnectionLoss(error.description);
    });
}

void PavoMacController::connectionDidClose(const Connection& connection) {
    whileActive(connection, [this] { handleConnectionLoss(std::nullopt); });
}

/// Takes work to the main thread, and drops it there if the link has been replaced meanwhile.
void PavoMacController::whileActive(const Connection& connection, std::function<void()> work) {
    takeUpLinkWork(connection, std::move(work), /*isMessage=*/false);
}

/// A link's work keeps its order and takes a turn of the main thread a piece. So whatever else is
/// due, a new link or the user's click among it, waits behind one piece at most, however much a
/// tablet sends.
void PavoMacController::takeUpLinkWork(const Connection& connection, std::function<void()> work,
                                       bool isMessage) {
    const auto queue = linkWork_.lock();
    if (isMessage) {
        if (queue->messageCount >= controller::maxWaitingMessages) return;
        if (++queue->messageCount == controller::maxWaitingMessages) {
            logger.error(
                "Security: the tablet's messages come faster than they can be handled; dropping "
                "some");
        }
    }
    queue->pieces.push_back({connection, std::move(work), isMessage});
    if (queue->pieces.size() == 1) main_.post(lifetime_.guard([this] { doNextLinkWork(); }));
}

/// The piece stays at the front while it runs, so that what comes meanwhile waits its turn.
void PavoMacController::doNextLinkWork() {
    controller::LinkWork::Piece next = std::move(linkWork_.lock()->pieces.front());
    const Handle done([&] {
        const auto queue = linkWork_.lock();
        queue->pieces.pop_front();
        if (next.isMessage) queue->messageCount -= 1;
        if (!queue->pieces.empty()) main_.post(lifetime_.guard([this] { doNextLinkWork(); }));
    });
    if (next.connection == activeConnection()) next.work();
}

void PavoMacController::handleConnectionLoss(const std::optional<std::string>& error) {
    if (!state_->isConnected || state_->userDisconnectedManually) {
        // The bridge knows why it closed on us, and what the user can do about it.
        const auto advice =
            dialling_.outboundDial ? dialling_.outboundDial->bridgeFailure : std::nullopt;
        disconnect();
        if (advice || error) setStatus(advice ? *advice : "Connection error: " + *error);
        return;
    }

    disconnect(/*userInitiated=*/false, /*keepVirtualDisplay=*/true);
    if (state_->transportType == PavoTransportType::usb) {
        linking_.handoverTimeoutTask = usbFallbackWindow(error);
    } else {
        linking_.displayGraceTimeoutTask = displayGraceWindow(error);
    }
}

Task PavoMacController::usbFallbackWindow(std::optional<std::string> error) {
    logger.notice(
        "USB disconnected while streaming. Entering 6s fallback grace period for Wi-Fi/Tailscale…");
    setStatus("USB disconnected • Awaiting Wi-Fi fallback…");
    state_.edit().isExpectingHandover = true;

    co_await sleep(main_, reconnectWindow);
    state_.edit().isExpectingHandover = false;
    if (!activeConnection()) giveUpOnLostLink(error);
}

Task PavoMacController::displayGraceWindow(std::optional<std::string> error) {
    logger.notice(
        "Non-USB connection lost while streaming. Keeping virtual display for a 6s reconnect grace "
        "window…");
    setStatus("Connection lost • Display held for 6s…");

    co_await sleep(main_, reconnectWindow);
    giveUpOnLostLink(error);
}

void PavoMacController::giveUpOnLostLink(const std::optional<std::string>& error) {
    releaseVirtualDisplay();
    setStatus(error ? "Connection lost: " + *error : controller::disconnectedStatus);
}

}  // namespace pavo
