// What the tablet sends. Input and pings are dealt with on the network's thread; the rest crosses
// to the main thread.

#include "host/controller/controller.h"
#include "platform/text.h"

namespace pavo {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

bool isTooFrequentToLog(PavoPacketType type) {
    using enum PavoPacketType;
    return type == touch || type == pencil || type == ping || type == stats;
}

/// A hello's texts are shown and stored, and laying out a megabyte of name freezes the interface.
PavoHello withShortTexts(PavoHello hello) {
    constexpr std::size_t maxTextBytes = 255;
    const auto shorten = [](std::string& text) {
        text.resize(truncated(text, maxTextBytes).size());
    };
    for (auto* text : {&hello.deviceId, &hello.deviceName, &hello.deviceKind}) shorten(*text);
    if (hello.wifiIP) shorten(*hello.wifiIP);
    if (hello.tailscaleIP) shorten(*hello.tailscaleIP);
    return hello;
}

void inject(PavoInputInjector& injector, const PavoPacket& packet) {
    if (packet.type == PavoPacketType::touch) {
        if (const auto event = PavoTouchEvent::decodeFromWire(packet.payload))
            injector.injectTouch(*event);
    } else if (packet.type == PavoPacketType::pencil) {
        if (const auto event = PavoPencilEvent::decodeFromWire(packet.payload))
            injector.injectPencil(*event);
    } else if (const auto event = PavoKeyEvent::decodeFromWire(packet.payload)) {
        injector.injectKey(*event);
    }
}

}  // namespace

using controller::logger;

void PavoMacController::connectionDidReceive(const Connection& connection,
                                             const PavoPacket& packet) {
    const auto live = live_.copy();
    if (connection != live.activeConnection) return;
    if (!isTooFrequentToLog(packet.type)) {
        logger.notice("Received packet: type={}, size={}", nameOf(packet.type),
                      asPrivate(packet.payload.size()));
    }

    switch (packet.type) {
        case PavoPacketType::touch:
        case PavoPacketType::pencil:
        case PavoPacketType::keyboard:
            if (live.isAuthenticated && live.inputInjector) inject(*live.inputInjector, packet);
            break;
        case PavoPacketType::control:
            if (auto message = decodeJSON(packet.payload)) {
                handleOnMainThread(connection, [this, message = std::move(*message)] {
                    handleControlMessage(message);
                });
            }
            break;
        case PavoPacketType::stats:
            if (!live.isAuthenticated) break;
            if (const auto stats = PavoStatsEvent::decodeFromWire(packet.payload)) {
                handleOnMainThread(connection, [this, fps = stats->fps, mbps = stats->mbps] {
                    if (fps >= 1) state_.edit().currentFps = fps;
                    if (mbps > 0) state_.edit().bitrateMbps = mbps;
                });
            }
            break;
        case PavoPacketType::ping: handlePing(connection, packet); break;
        case PavoPacketType::video:
        case PavoPacketType::audio:
        case PavoPacketType::cursor: break;
    }
}

void PavoMacController::handleOnMainThread(const Connection& connection,
                                           std::function<void()> work) {
    takeUpLinkWork(connection, std::move(work), /*isMessage=*/true);
}

void PavoMacController::handlePing(const Connection& connection, const PavoPacket& ping) {
    if (ping.has(PavoPacketFlags::reply)) {
        handleOnMainThread(connection, [this, sentAt = ping.timestamp, receivedAt = pingClock()] {
            recordPong(sentAt, receivedAt);
        });
    } else {
        connection->send({.type = PavoPacketType::ping,
                          .flags = PavoPacketFlags::reply | PavoPacketFlags::priority,
                          .timestamp = ping.timestamp});
    }
}

void PavoMacController::handleControlMessage(const PavoControlMessage& message) {
    if (!isAuthenticated() && !std::holds_alternative<PavoHello>(message)) return;
    const Overloaded handle{
        [&](const PavoHello& hello) { handleHello(withShortTexts(hello)); },
        [&](const PavoPresetChange& change) { handlePresetChange(change); },
        [&](const PavoQualityChange& change) {
            if (const auto quality = fromRawValue<StreamQuality>(change.quality))
                setStreamQuality(*quality);
        },
        [&](const PavoAudioChange& change) {
            live_.lock()->isAudioEnabled = change.enabled;
            logger.notice("Audio streaming set to {}", change.enabled ? "enabled" : "disabled");
        },
        [&](const PavoScreenModeChange& change) { setDisplayMode(change.mode); },
        [&](const PavoTargetDisplayChange& change) {
            switchTargetDisplay(change.targetDisplayIndex);
        },
        [&](const PavoScreenPositionChange& change) { setDisplayPosition(change.position); },
        [&](const PavoTransportChange& request) { handleTransportChangeRequest(request); },
        [&](const PavoKeyframeRequest& request) {
            logger.notice("iPad requested a keyframe ({})", request.reason);
            videoEncoder_.requestKeyframe();
        },
        [&](const PavoCredentialRotateAck& acknowledgement) {
            if (const auto& id = admission_.authenticatedPeerId)
                acknowledgeCredentialRotation(*id, acknowledgement);
        },
        [](const auto& /*notForTheHost*/) {},
    };
    std::visit(handle, message);
}

void PavoMacController::handlePresetChange(const PavoPresetChange& change) {
    const auto preset = fromRawValue<DisplayPreset>(change.preset);
    if (!preset) return;
    const bool wanted = state_->transportType == PavoTransportType::usb &&
                        change.targetFps == controller::proMotionFps &&
                        admission_.peerSupportsProMotion;
    const bool changesRate = std::exchange(state_.edit().isProMotion, wanted) != wanted;
    setDisplayPreset(*preset);
    if (changesRate) restartStream();
}

void PavoMacController::sendControlMessage(const PavoControlMessage& message) {
    const auto connection = activeConnection();
    auto payload = encodeJSON(message);
    if (connection && payload) {
        connection->send({.type = PavoPacketType::control, .payload = std::move(*payload)});
    }
}

}  // namespace pavo
