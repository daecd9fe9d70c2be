#include "host/services/encoder/video_encoder.h"

#include "host/services/encoder/compression_settings.h"
#include "host/services/encoder/video_packet.h"
#include "platform/domain_error.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoVideoEncoder"};

/// A screen that has given no frame for this long has stopped moving.
constexpr Duration sharpenDelay = 80ms;
constexpr Duration keyframeFollowUpDelay = 300ms;

/// After a picture that could not be compressed, the tablet lacks a change, and the library may
/// fail again at once.
constexpr Duration retryDelay = 100ms;

/// Of a frame interval. A picture that waited longer for the frame before it to be compressed shows
/// the screen as it was some time ago, while the screen has moved on: it is let go of, and a fresh
/// one grabbed in its place, which is sooner on the tablet than a frame after it would be.
constexpr double stalePictureWait = 0.75;

}  // namespace

PavoVideoEncoder::~PavoVideoEncoder() {
    invalidate();
}

/// A session of other settings opens on the caller's thread, and takes the old one's place after
/// the frame that is being compressed: the caller waits for the library to open, and for no frame.
/// One of the same settings takes over the library of the session that it replaces, which the
/// ending session has to give up first: that costs no opening, only the wait for the frame.
void PavoVideoEncoder::configure(int width, int height, int fps, bool useHEVC, int bitrateMbps) {
    const Opened opened{useHEVC ? VideoCodec::hevc : VideoCodec::h264, {width, height}, fps};
    const CompressionSettings settings =
        compressionSettings(opened.codec, opened.size, fps, bitrateMbps);
    const bool isLikeTheLast = std::exchange(target_.lock()->opened, opened) == opened;
    leaveQueuedPictures();
    try {
        *target_.lock() = {opened.size, bitrateMbps, opened};
        if (isLikeTheLast) {
            queue_.sync(
                [&] { replaceSession([&] { return compression_.createSession(settings); }); });
            return;
        }
        std::shared_ptr<CompressionSession> session = compression_.createSession(settings);
        queue_.post([this, session = std::move(session)]() mutable {
            replaceSession([&] { return std::move(session); });
        });
    } catch (const CompressionError& error) {
        target_.lock()->opened.reset();
        queue_.sync([this] { endSession(); });
        throw DomainError("PavoVideoEncoder", error.status,
                          fmt::format("VTCompressionSessionCreate failed: {}", error.status));
    }
}

void PavoVideoEncoder::replaceSession(
    const std::function<std::shared_ptr<CompressionSession>()>& open) {
    const bool hadWaiting = !waiting_.empty();
    endSession();
    session_ = open();
    // What waited out the old session's overrun may show a change.
    if (hadWaiting) askForFrame();
}

void PavoVideoEncoder::invalidate() {
    target_.lock()->opened.reset();
    leaveQueuedPictures();
    queue_.sync([&] { endSession(); });
}

/// Pictures already handed in are for the session that is ending; only the one being compressed
/// is still waited for.
void PavoVideoEncoder::leaveQueuedPictures() {
    generation_ += 1;
}

void PavoVideoEncoder::encode(SharedPicture picture, Seconds presentationTime, bool forceKeyframe) {
    if (!takeSlot()) return;
    queue_.post([=, this, generation = generation_.load(), handedIn = queue_.now(),
                 picture = std::move(picture)]() mutable {
        if (generation != generation_) {
            counters_.lock()->inFlightFrames -= 1;
            return;
        }
        if (pauseEnd_ > queue_.now()) return waitOutPause(std::move(picture), forceKeyframe);
        if (queue_.now() - handedIn > staleAfter()) {
            return replaceStalePicture(std::move(picture), forceKeyframe);
        }
        const auto frame = compress(*picture, presentationTime, forceKeyframe);
        counters_.lock()->inFlightFrames -= 1;
        // Before the frame goes, so that capture learns how long compressing took, and nothing
        // more.
        picture.reset();
        if (frame) pass(*frame);
    });
}

/// Capture readies a picture before the encoder lets go of the one before, so a picture may come
/// while an overrun holds the encoder up. It is kept, which holds capture up too, until the pause
/// ends; then it is let go of for a fresh picture, as the screen may have changed meanwhile.
void PavoVideoEncoder::waitOutPause(SharedPicture picture, bool forceKeyframe) {
    forceKeyframeNext_ |= forceKeyframe;
    waiting_.push_back(std::move(picture));
    pauseTimer_ = queue_.after(pauseEnd_ - queue_.now(), [this] {
        letGoOfWaiting();
        askForFrame();
    });
}

Duration PavoVideoEncoder::staleAfter() const {
    const auto opened = target_.lock()->opened;
    if (!opened) return Duration::max();
    return std::chrono::duration_cast<Duration>(Duration(1s) * stalePictureWait /
                                                std::max(opened->fps, 1));
}

/// Its frame tells capture nothing of how long compressing takes, which a pause that ends now
/// tells it.
void PavoVideoEncoder::replaceStalePicture(SharedPicture picture, bool forceKeyframe) {
    forceKeyframeNext_ |= forceKeyframe;
    counters_.lock()->inFlightFrames -= 1;
    if (auto* delegate = delegate_.load()) delegate->videoEncoderPauses(queue_.now());
    picture.reset();
    askForFrame();
}

void PavoVideoEncoder::letGoOfWaiting() {
    pauseTimer_.reset();
    counters_.lock()->inFlightFrames -= static_cast<int>(std::ssize(waiting_));
    waiting_.clear();
}

void PavoVideoEncoder::requestKeyframe() {
    queue_.post([this] {
        forceKeyframeNext_ = true;
        if (!session_) return;
        followUpTimer_ = askForFrameAfter(keyframeFollowUpDelay);
        askForFrame();
    });
}

void PavoVideoEncoder::updateBitrate(int mbps) {
    if (std::exchange(target_.lock()->bitrateMbps, mbps) == mbps) return;
    queue_.post([this] {
        if (!session_) return;
        const int latest = bitrateMbps();
        session_->setRate(dataRate(latest));
        logger.notice("Dynamically updated bitrate to {} Mbps", latest);
    });
}

int PavoVideoEncoder::takeDroppedFrameCount() {
    return std::exchange(counters_.lock()->droppedByEncoder, 0);
}

bool PavoVideoEncoder::takeSlot() {
    const auto counters = counters_.lock();
    const bool isFree = counters->inFlightFrames < maxInFlightFrames;
    (isFree ? counters->inFlightFrames : counters->droppedByEncoder) += 1;
    return isFree;
}

std::optional<CompressedFrame> PavoVideoEncoder::compress(const Picture& picture,
                                                          Seconds presentationTime,
                                                          bool forceKeyframe) {
    if (!session_ || picture.size() != target_.copy().size) return std::nullopt;
    forceKeyframeNext_ |= forceKeyframe;
    auto frame = session_->compress(picture, presentationTime, forceKeyframeNext_);
    if (frame) {
        forceKeyframeNext_ = false;
        retryTimer_.reset();
    } else if (!retryTimer_) {
        // Else a still screen would keep the picture before this one.
        retryTimer_ = queue_.after(retryDelay, [this] {
            retryTimer_.reset();
            askForFrame();
        });
    }
    return frame;
}

void PavoVideoEncoder::pass(const CompressedFrame& frame) {
    if (frame.overrun > Duration::zero()) pauseFor(frame.overrun);
    sharpenTimer_ = frame.isCoarse ? askForFrameAfter(sharpenDelay) : Handle();
    deliver(frame);
}

/// Capture holds off for the pause, which keeps the bitrate at the cost of frame rate.
void PavoVideoEncoder::pauseFor(Duration overrun) {
    pauseEnd_ = std::max(pauseEnd_, queue_.now() + overrun);
    if (auto* delegate = delegate_.load()) delegate->videoEncoderPauses(pauseEnd_);
}

void PavoVideoEncoder::deliver(const CompressedFrame& frame) {
    auto* delegate = delegate_.load();
    auto packet = videoPacket(frame, frame.presentationTime);
    if (delegate != nullptr && packet) delegate->videoEncoderDidEncode(std::move(*packet));
}

void PavoVideoEncoder::askForFrame() {
    if (auto* delegate = delegate_.load()) delegate->videoEncoderNeedsFrame();
}

Handle PavoVideoEncoder::askForFrameAfter(Duration delay) {
    return queue_.after(delay, [this] { askForFrame(); });
}

void PavoVideoEncoder::endSession() {
    session_.reset();
    letGoOfWaiting();
    sharpenTimer_.reset();
    followUpTimer_.reset();
    retryTimer_.reset();
    // The next session has an allowance of its own.
    if (std::exchange(pauseEnd_, Instant{}) > queue_.now()) {
        if (auto* delegate = delegate_.load()) delegate->videoEncoderPauses(queue_.now());
    }
}

}  // namespace pavo
