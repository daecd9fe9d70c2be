#include "platform/linux/video/software_compression.h"

#include <algorithm>
#include <deque>

#include <malloc.h>
#include <time.h>

#include "platform/linux/video/encoder_shelf.h"
#include "platform/linux/video/rate_control.h"

namespace pavo {
namespace {

/// Of the calling thread.
Duration cpuTime() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

/// How much of the calls to compress went on waiting, smoothed so that one call counts for an
/// eighth: a scene that changes for a moment does not change what the session is taken for.
class WaitingShare {
public:
    template <class Call>
    auto measure(Call&& call) {
        const Instant start = std::chrono::steady_clock::now();
        const Duration cpuStart = cpuTime();
        auto result = call();
        const Duration wall = std::chrono::steady_clock::now() - start;
        const Duration busy = cpuTime() - cpuStart;
        if (wall > Duration::zero()) {
            const double waiting = std::clamp(1 - Seconds(busy) / Seconds(wall), 0.0, 1.0);
            share_ += (waiting - share_) / 8;
        }
        return result;
    }

    bool isMostly() const { return share_ > 0.5; }

private:
    double share_ = 0;
};

double byteCount(const CompressedFrame& frame) {
    std::size_t count = 0;
    for (const ByteView unit : frame.parameterSets) count += unit.size();
    for (const ByteView unit : frame.slices) count += unit.size();
    return static_cast<double>(count);
}

class SoftwareSession final : public CompressionSession {
public:
    SoftwareSession(const CompressionSettings& settings, std::shared_ptr<EncoderShelf> shelf)
        : settings_(settings),
          shelf_(std::move(shelf)),
          encoder_(shelf_->take(settings)),
          leftOver_(encoder_->heldFrames()),
          meter_(settings.size),
          rateControl_(settings.rate),
          keyframeInterval_(settings.maxKeyframeIntervalDuration) {
        if (encoder_->canHoldFrames()) lastPicture_.emplace(settings.size);
    }

    ~SoftwareSession() override { shelf_->put(settings_, std::move(encoder_)); }

    std::optional<CompressedFrame> compress(const Picture& picture, Seconds presentationTime,
                                            bool forceKeyframe) override {
        return waiting_.measure(
            [&] { return compressNow(picture, presentationTime, forceKeyframe); });
    }

    bool holdsChange() const override { return std::ranges::any_of(held_, &Held::showsChange); }

    /// Neither sharper nor coarser, so that it shows nothing new and needs no repeat of its own.
    std::optional<CompressedFrame> repeat(Seconds presentationTime) override {
        if (!lastPicture_) return std::nullopt;
        held_.push_back({presentationTime, false});
        return encode(*lastPicture_, rateControl_.repeatLastFrame(presentationTime), false);
    }

    void setRate(const DataRate& rate) override { rateControl_.setRate(rate); }

    /// With an encoder that holds frames, a call waits while the encoder's threads finish the
    /// frame that comes out. One that cannot only waits for the threads that share its picture.
    bool isWorkingAhead() const override {
        return encoder_->canHoldFrames() && waiting_.isMostly();
    }

private:
    struct Held {
        Seconds presentationTime{};
        bool showsChange = false;
    };

    std::optional<CompressedFrame> compressNow(const Picture& picture, Seconds presentationTime,
                                               bool forceKeyframe) {
        if (lastPicture_ && &picture != &*lastPicture_) *lastPicture_ = picture;
        const bool isKeyframe = forceKeyframe || !lastKeyframe_ ||
                                presentationTime - *lastKeyframe_ >= keyframeInterval_;
        const int quantiser =
            rateControl_.chooseQuantiser(meter_.measure(picture), presentationTime, isKeyframe);
        // Capture hands in a picture only when it differs, if only in places that the meter skips,
        // or when it should be sharper.
        held_.push_back({presentationTime, true});
        if (isKeyframe) lastKeyframe_ = presentationTime;

        return encode(picture, quantiser, isKeyframe);
    }

    /// After a failure what is held may never come out, and the next picture begins afresh.
    void abandonHeldFrames() {
        leftOver_ = encoder_->heldFrames();
        held_.clear();
        rateControl_.abandonFrames();
        lastKeyframe_.reset();
    }

    std::optional<CompressedFrame> encode(const Picture& picture, int quantiser, bool isKeyframe) {
        auto frame = encodeOwn(picture, quantiser, isKeyframe);
        if (frame) {
            if (const auto coarser = rateControl_.secondAttempt(byteCount(*frame))) {
                dropHeldFrames();
                frame = encodeOwn(picture, *coarser, true);
            }
        }
        if (!frame) return std::nullopt;
        return finish(std::move(*frame));
    }

    /// The oldest frame of this session that is done, if any.
    std::optional<CompressedFrame> encodeOwn(const Picture& picture, int quantiser,
                                             bool isKeyframe) {
        const int heldBefore = encoder_->heldFrames();
        auto frame = encoder_->encode(picture, quantiser, isKeyframe);
        if (!frame && encoder_->heldFrames() == heldBefore) abandonHeldFrames();
        if (frame && leftOver_ > 0) {
            // The tail of a stream that is not ours: the last session's, or frames dropped since.
            --leftOver_;
            return std::nullopt;
        }
        return frame;
    }

    /// The frames still held refer to one that is thrown away, so they go too, as they come out.
    /// What is left is the last picture, to be compressed again as a keyframe.
    void dropHeldFrames() {
        leftOver_ = encoder_->heldFrames();
        held_ = {{held_.back().presentationTime, true}};
        lastKeyframe_ = held_.back().presentationTime;
    }

    CompressedFrame finish(CompressedFrame frame) {
        frame.presentationTime = held_.front().presentationTime;
        held_.pop_front();
        if (frame.isKeyframe && frame.presentationTime > lastKeyframe_) {
            lastKeyframe_ = frame.presentationTime;
        }
        frame.overrun = rateControl_.recordFrame(byteCount(frame));
        frame.isCoarse = rateControl_.isCoarse();
        return frame;
    }

    const CompressionSettings settings_;
    const std::shared_ptr<EncoderShelf> shelf_;
    std::unique_ptr<FrameEncoder> encoder_;
    int leftOver_;
    DetailMeter meter_;
    RateControl rateControl_;
    const Seconds keyframeInterval_;
    std::optional<Seconds> lastKeyframe_;
    std::deque<Held> held_;
    WaitingShare waiting_;

    /// A copy to repeat, for an encoder that can hold frames.
    std::optional<Picture> lastPicture_;
};

}  // namespace

SoftwareCompression::SoftwareCompression() : shelf_(std::make_shared<EncoderShelf>()) {
    // An encoder's large blocks are mapped on their own, and go back to the system when it closes.
    // Without a fixed limit glibc would raise it on seeing them freed, and keep the next encoder's
    // blocks in a heap that no trim empties.
    constexpr int ownMappingFrom = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, ownMappingFrom);
}

std::unique_ptr<CompressionSession> SoftwareCompression::createSession(
    const CompressionSettings& settings) {
    if (!Picture::canHave(settings.size)) {
        throw CompressionError(unusableSize);
    }
    return std::make_unique<SoftwareSession>(settings, shelf_);
}

}  // namespace pavo
