// Picture, sound and cursor on their way to the tablet. The delegate calls run on the services' own
// threads, and never wait for the main one.

#include "host/controller/controller.h"

namespace pavo {
namespace {

/// Keyframes are large, so a link that is refusing frames must not be asked to carry many.
constexpr auto pauseBetweenForcedKeyframes = 250ms;

constexpr auto captureRestartDelay = 400ms;

}  // namespace

using controller::logger;

controller::Connection PavoMacController::authenticatedConnection() const {
    const auto live = live_.lock();
    return live->isAuthenticated ? live->activeConnection : nullptr;
}

void PavoMacController::captureEngineDidOutputVideo(const VideoFrame& frame) {
    if (!isAuthenticated()) return;
    counters_.lock()->framesCapturedCount += 1;
    videoEncoder_.encode(frame.picture, frame.presentationTime, /*forceKeyframe=*/false);
}

void PavoMacController::videoEncoderDidEncode(PavoPacket packet) {
    if (packet.has(PavoPacketFlags::keyframe))
        main_.post(lifetime_.guard([this] { activatePendingInput(); }));
    const auto connection = authenticatedConnection();
    if (!connection) return;

    if (connection->send(packet)) {
        const auto counters = counters_.lock();
        counters->framesSentCount += 1;
        counters->bytesSentCount += std::ssize(packet.payload);
        return;
    }
    // The frames after a dropped one cannot be decoded, so the link now takes only a keyframe.
    const Instant now = main_.now();
    if (lastForceKeyframeTime_ && now - *lastForceKeyframeTime_ < pauseBetweenForcedKeyframes)
        return;
    lastForceKeyframeTime_ = now;
    videoEncoder_.requestKeyframe();
}

void PavoMacController::captureEngineDidOutputAudio(const AudioBuffer& buffer) {
    const auto connection = authenticatedConnection();
    if (!connection || !live_.lock()->isAudioEnabled) return;
    auto samples = PavoAudioEncoder::convertSampleBuffer(buffer);
    if (!samples) return;

    const PavoPacket packet{.type = PavoPacketType::audio, .payload = std::move(*samples)};
    const bool isSent = connection->send(packet);
    audioEncoder_.recordTransmit(packet.payload.size(), isSent,
                                 rawValue(connection->transportType()),
                                 connection->mediaBudget().totalQueuedBytes());
}

void PavoMacController::cursorTrackerDidUpdate(const PavoCursorEvent& event) {
    if (const auto connection = authenticatedConnection()) {
        connection->send({.type = PavoPacketType::cursor,
                          .flags = PavoPacketFlags::priority,
                          .payload = event.encodeForWire()});
    }
}

void PavoMacController::captureEngineDidStop(const std::exception& /*error*/) {
    whileActive(activeConnection(), [this] {
        if (state_->isConnected) streaming_.captureRestartTask = restartStoppedCapture();
    });
}

Task PavoMacController::restartStoppedCapture() {
    co_await sleep(main_, captureRestartDelay);
    restartStream();
}

void PavoMacController::activatePendingInput() {
    const auto display = streaming_.pendingInputDisplayId;
    if (!display) return;
    activateInput(*display);
    logger.notice("Input activated on display {} after keyframe", *display);
}

void PavoMacController::activateInput(DisplayId display) {
    deactivateInput();
    auto injector =
        std::make_shared<PavoInputInjector>(display, platform_.inputSink, platform_.pointer,
                                            platform_.displays, platform_.permissions, main_);
    live_.lock()->inputInjector = std::move(injector);

    PavoCursorTrackerDelegate& delegate = *this;
    streaming_.cursorTracker = std::make_unique<PavoCursorTracker>(
        display, delegate, platform_.pointer, platform_.accessibility, platform_.displays,
        platform_.permissions, cursorShapeQueue_);
    streaming_.cursorTracker->start(frameRate());
}

void PavoMacController::deactivateInput() {
    streaming_.pendingInputDisplayId.reset();
    streaming_.cursorTracker.reset();
    const auto injector = std::exchange(live_.lock()->inputInjector, nullptr);
    if (injector) injector->close();
}

}  // namespace pavo
