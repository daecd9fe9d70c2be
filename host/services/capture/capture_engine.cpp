/*
 * Runs a capture stream made of a screen source, a pacer and a sound listener, all owned by one
 * serial queue. A change on the display, a refresh or a new source asks the pacer for a turn; the
 * pacer calls captureFrame, which updates the picture and lends it to the delegate. The pacer
 * learns through the lent picture's handle when the frame has been let go of. Sound goes straight
 * from its listener to the delegate, without passing through the queue.
 */
#include "host/services/capture/capture_engine.h"

#include "host/services/capture/frame_pacer.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoCaptureEngine"};

constexpr int sampleRate = 48'000;
constexpr int channelCount = 2;

ScreenSourceSettings sourceSettings(DisplayId display, Size size, bool isUsbTransport) {
    return {.display = display, .size = size, .queueDepth = isUsbTransport ? 4 : 3};
}

/// Ties `frame` to the picture, so that it is dropped when the last holder of the result lets go.
SharedPicture lend(SharedPicture picture, Handle frame) {
    struct Loan {
        Handle frame;
        SharedPicture picture;  // Goes first, so that the next frame can reuse its memory.
    };
    const auto loan = std::make_shared<Loan>(Loan{std::move(frame), std::move(picture)});
    // This pointer shows the picture but shares ownership of the loan, so every copy of it keeps
    // the frame's handle alive.
    return {loan, loan->picture.get()};
}

}  // namespace

// Members are destroyed from last to first: the sound listener goes before the pacer, and the
// pacer before the source that its turns read.
struct PavoCaptureEngine::Stream {
    ScreenSourceSettings settings;
    std::unique_ptr<ScreenSource> source;
    FramePacer pacer;
    bool isRefreshWanted = false;
    Handle sound;
};

PavoCaptureEngine::PavoCaptureEngine(ScreenCapture& screen, SoundCapture& sound)
    : screen_(screen), sound_(sound) {}

PavoCaptureEngine::~PavoCaptureEngine() {
    stop();
}

void PavoCaptureEngine::start(DisplayId display, int width, int height, int fps,
                              bool isUsbTransport) {
    // The nested stop() calls sync again from within the queue, as it does from updatePicture, so
    // sync must run such a call in place.
    captureQueue_.sync([&] {
        // The old stream goes before the new one is opened, so a start that throws leaves the
        // engine idle.
        stop();
        const auto settings = sourceSettings(display, {width, height}, isUsbTransport);
        stream_.reset(new Stream{.settings = settings,
                                 .source = openSource(settings),
                                 .pacer = {captureQueue_, fps, [this] { captureFrame(); }},
                                 .sound = listenToSound()});
        isCapturing_ = true;
        currentFps_ = fps;
        // Asks for the first turn without waiting for the display to change.
        noteChange();
    });
}

void PavoCaptureEngine::stop() {
    captureQueue_.sync([&] {
        isCapturing_ = false;
        stream_.reset();
    });
}

void PavoCaptureEngine::switchDisplay(DisplayId display) {
    captureQueue_.sync([&] {
        if (!stream_) return;
        // A copy, so that the running stream's settings stay true if opening the new source
        // throws. Size and queue depth carry over.
        auto settings = stream_->settings;
        settings.display = display;
        replaceSource(settings);
        logger.notice("SCStream content filter seamlessly switched to display: {}", display);
    });
}

void PavoCaptureEngine::updateStreamConfiguration(int width, int height, int fps,
                                                  bool isUsbTransport) {
    captureQueue_.sync([&] {
        if (!stream_) return;
        replaceSource(sourceSettings(stream_->settings.display, {width, height}, isUsbTransport));
        // The rate changes only after the new source has opened, so a failure leaves the old rate
        // in force as well.
        stream_->pacer.setFps(fps);
        currentFps_ = fps;
        logger.notice("SCStream configuration updated on the fly to {}x{} @ {}fps", width, height,
                      fps);
    });
}

void PavoCaptureEngine::refresh() {
    captureQueue_.post([this] {
        // Tested on the queue and not by the caller, since the stream may have ended between the
        // post and this turn.
        if (!stream_) return;
        stream_->isRefreshWanted = true;
        stream_->pacer.requestTurn();
    });
}

void PavoCaptureEngine::holdUntil(Instant until) {
    captureQueue_.post([this, until] {
        if (stream_) stream_->pacer.holdUntil(until);
    });
}

std::unique_ptr<ScreenSource> PavoCaptureEngine::openSource(const ScreenSourceSettings& settings) {
    return screen_.open(settings, [this] { noteChange(); });
}

void PavoCaptureEngine::replaceSource(const ScreenSourceSettings& settings) {
    // The new source is opened before the assignment drops the old one. If opening throws, neither
    // source nor settings have changed.
    stream_->source = openSource(settings);
    stream_->settings = settings;
    noteChange();
}

Handle PavoCaptureEngine::listenToSound() {
    const auto onBuffer = [this](const AudioBuffer& buffer) {
        // Loaded once, so that the pointer tested is the pointer called even if setDelegate runs
        // in between.
        if (auto* delegate = delegate_.load()) delegate->captureEngineDidOutputAudio(buffer);
    };
    const auto onAvailable = [] { logger.notice("ScreenCaptureKit audio output registered"); };
    const auto onUnavailable = [](const std::string& reason) {
        logger.error("Audio stream output unavailable: {}", reason);
    };
    return sound_.listen(sampleRate, channelCount, {onBuffer, onAvailable, onUnavailable});
}

void PavoCaptureEngine::noteChange() {
    // Many changes in a burst share one queued task: the first sets the flag and posts, and the
    // others return here.
    if (isChangeQueued_.exchange(true)) return;
    captureQueue_.post([this] {
        // Cleared before the turn is requested, so that a change arriving from now on queues
        // another task and is not lost.
        isChangeQueued_ = false;
        if (stream_) stream_->pacer.requestTurn();
    });
}

void PavoCaptureEngine::captureFrame() {
    const Seconds time = captureQueue_.now().time_since_epoch();
    // After a failure stream_ is already gone, so nothing below may run. When there is nothing to
    // deliver, no frame is begun and the pacer has none to wait for.
    if (!updatePicture()) return;

    const VideoFrame frame{lend(stream_->source->picture(), stream_->pacer.beginFrame()), time};
    // The local frame is one of the holders and lets go on return, so a delegate that keeps no
    // copy makes way for the next frame at once.
    if (auto* delegate = delegate_.load()) delegate->captureEngineDidOutputVideo(frame);
}

/// Tells whether there is a picture to deliver. A failure ends the stream.
bool PavoCaptureEngine::updatePicture() {
    try {
        const bool hasChanged = stream_->source->update();
        // Cleared even when the display has changed too, so that one frame answers both. A refresh
        // before the source has a picture delivers nothing, which keeps the frame's picture from
        // being null.
        const bool isRefreshWanted = std::exchange(stream_->isRefreshWanted, false);
        return hasChanged || (isRefreshWanted && stream_->source->picture());
    } catch (const std::exception& error) {
        logger.error("Capture stopped: {}", error.what());
        // Stopped before the delegate hears of it, so that it finds isCapturing() false and a
        // stream it starts from the call is not torn down afterwards.
        stop();
        if (auto* delegate = delegate_.load()) delegate->captureEngineDidStop(error);
        return false;
    }
}

}  // namespace pavo
