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

/// Timestamps count in these. A repeat has one of its own, a step after the frame before it, which
/// is still well before the next picture.
constexpr Duration timestampStep = 1ms;

/// In motion a frame that is held waits this many gaps between pictures for the next picture to
/// bring it out, before it is repeated.
constexpr double gapsBeforeRepeat = 1.5;

}  // namespace

PavoVideoEncoder::~PavoVideoEncoder() {
    invalidate();
}

void PavoVideoEncoder::configure(int width, int height, int fps, bool useHEVC, int bitrateMbps) {
    const Size size{width, height};
    const VideoCodec codec = useHEVC ? VideoCodec::hevc : VideoCodec::h264;
    try {
        queue_.sync([&] {
            *target_.lock() = {size, bitrateMbps};
            const bool hadWaiting = !waiting_.empty();
            endSession();
            frameInterval_ = Duration(1s) / std::max(fps, 1);
            session_ =
                compression_.createSession(compressionSettings(codec, size, fps, bitrateMbps));
            // What waited out the old session's overrun may show a change.
            if (hadWaiting) askForFrame();
        });
    } catch (const CompressionError& error) {
        throw DomainError("PavoVideoEncoder", error.status,
                          fmt::format("VTCompressionSessionCreate failed: {}", error.status));
    }
}

void PavoVideoEncoder::invalidate() {
    queue_.sync([&] { endSession(); });
}

void PavoVideoEncoder::encode(SharedPicture picture, Seconds presentationTime, bool forceKeyframe) {
    if (!takeSlot()) return;
    queue_.post([=, this, picture = std::move(picture)]() mutable {
        if (pauseEnd_ > queue_.now()) return waitOutPause(std::move(picture), forceKeyframe);
        const auto frame = compress(*picture, presentationTime, forceKeyframe);
        counters_.lock()->inFlightFrames -= 1;
        const Seconds gap = presentationTime - lastPicture_;
        lastPicture_ = lastTimestamp_ = presentationTime;
        if (frame) pass(*frame);
        releaseAfter(pauseEnd_ - queue_.now(), std::move(picture));
        repeatAfter(repeatDelay(gap));
    });
}

/// Capture readies a picture before the encoder lets go of the one before, so pictures may come
/// while an overrun holds the encoder up. They are kept, which holds capture up too, until the
/// pause ends; then they are let go of for a fresh picture, as the screen may have changed
/// meanwhile.
void PavoVideoEncoder::waitOutPause(SharedPicture picture, bool forceKeyframe) {
    forceKeyframeNext_ |= forceKeyframe;
    waiting_.push_back(std::move(picture));
    pauseTimer_ = queue_.after(pauseEnd_ - queue_.now(), [this] {
        // The picture that the overrun held came first, and goes first.
        overrunTimer_.reset();
        letGoOfWaiting();
        askForFrame();
    });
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
    isWorkingAhead_ = session_->isWorkingAhead();
    if (frame || session_->holdsChange()) forceKeyframeNext_ = false;
    return frame;
}

/// A frame that went beyond the data rate holds up the next picture, even when it came out of a
/// repeat.
void PavoVideoEncoder::pass(const CompressedFrame& frame) {
    pauseEnd_ = std::max(pauseEnd_, queue_.now() + frame.overrun);
    sharpenTimer_ = frame.isCoarse ? askForFrameAfter(sharpenDelay) : Handle();
    deliver(frame);
}

/// A screen in motion gives pictures at about the pace that they came before, whatever the frame
/// rate asked, and the next is likely to bring the held frames out by itself. After a pause, a
/// change is alone. Either way a repeat waits out an overrun.
Duration PavoVideoEncoder::repeatDelay(Seconds gap) const {
    Duration wait{};
    if (gap < sharpenDelay) {
        wait = std::chrono::duration_cast<Duration>(std::max<Seconds>(gap, frameInterval_) *
                                                    gapsBeforeRepeat);
    }
    return std::max(wait, pauseEnd_ - queue_.now());
}

void PavoVideoEncoder::repeatAfter(Duration delay) {
    if (!session_ || !session_->holdsChange()) return;
    repeatTimer_ = queue_.after(delay, [this] {
        if (!session_ || counters_.lock()->inFlightFrames > 0) return;
        // Halfway into the next step, where no rounding moves it out.
        lastTimestamp_ =
            std::chrono::floor<std::chrono::milliseconds>(lastTimestamp_) + timestampStep * 3 / 2;
        if (const auto frame = session_->repeat(lastTimestamp_)) pass(*frame);
        repeatAfter(std::max(pauseEnd_ - queue_.now(), Duration::zero()));
    });
}

/// Capture waits for the picture, so holding on to it trades frame rate for keeping to the bitrate.
void PavoVideoEncoder::releaseAfter(Duration delay, SharedPicture picture) {
    if (delay <= Duration::zero()) return;
    overrunTimer_ = queue_.after(delay, [held = std::move(picture)] {});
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
    isWorkingAhead_ = false;
    overrunTimer_.reset();
    letGoOfWaiting();
    sharpenTimer_.reset();
    followUpTimer_.reset();
    repeatTimer_.reset();
    pauseEnd_ = {};
}

}  // namespace pavo
