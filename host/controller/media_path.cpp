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
    if (packet.has(PavoPacketFlags::keyframe)) {
        takeUpNextInput();
        main_.post(lifetime_.guard([this] { activatePendingInput(); }));
    }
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

void PavoMacController::armInput(DisplayId display) {
    streaming_.pendingInputDisplayId = display;
    auto injector = makeInputInjector(display);
    live_.lock()->nextInputInjector.swap(injector);
}

/// On the encoder's thread, before the keyframe goes: the tablet may answer its picture at once.
void PavoMacController::takeUpNextInput() {
    std::shared_ptr<PavoInputInjector> previous;
    {
        const auto live = live_.lock();
        if (!live->nextInputInjector) return;
        previous = std::exchange(live->inputInjector, std::move(live->nextInputInjector));
    }
    if (previous) previous->close();
}

void PavoMacController::activatePendingInput() {
    const auto display = streaming_.pendingInputDisplayId;
    // A keyframe of the previous run may come after the next one has armed its input.
    if (!display || live_.lock()->nextInputInjector) return;
    streaming_.pendingInputDisplayId.reset();
    trackCursor(*display);
    logger.notice("Input activated on display {} after keyframe", *display);
}

void PavoMacController::activateInput(DisplayId display) {
    deactivateInput();
    live_.lock()->inputInjector = makeInputInjector(display);
    trackCursor(display);
}

void PavoMacController::deactivateInput() {
    streaming_.pendingInputDisplayId.reset();
    streaming_.cursorTracker.reset();
    // Both at once, or the encoder's thread could put the next one in force in between.
    const auto [injector, next] = [&] {
        const auto live = live_.lock();
        return std::pair{std::exchange(live->inputInjector, nullptr),
                         std::exchange(live->nextInputInjector, nullptr)};
    }();
    if (injector) injector->close();
}

std::shared_ptr<PavoInputInjector> PavoMacController::makeInputInjector(DisplayId display) {
    return std::make_shared<PavoInputInjector>(display, platform_.inputSink, platform_.pointer,
                                               platform_.displays, platform_.permissions, main_);
}

void PavoMacController::trackCursor(DisplayId display) {
    streaming_.cursorTracker.reset();
    PavoCursorTrackerDelegate& delegate = *this;
    streaming_.cursorTracker = std::make_unique<PavoCursorTracker>(
        display, delegate, platform_.pointer, platform_.accessibility, platform_.displays,
        platform_.permissions, cursorShapeQueue_);
    streaming_.cursorTracker->start(frameRate());
}

}  // namespace pavo
