#include "platform/linux/video/software_compression.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>

#include <malloc.h>

#include "platform/linux/video/encoder_shelf.h"
#include "platform/linux/video/rate_control.h"

namespace pavo {
namespace {

/// Of the calling thread: the time that it ran, and the time that it was ready to run but had to
/// wait for a core. Without the kernel's accounting, nothing.
struct ThreadTimes {
    Duration running;
    Duration waitingForCore;
};

std::optional<ThreadTimes> threadTimes() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) return std::nullopt;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    const bool isRead = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
    std::fclose(file);
    if (!isRead) return std::nullopt;
    return ThreadTimes{std::chrono::nanoseconds(running), std::chrono::nanoseconds(waiting)};
}

/// How much of the calls to compress went on waiting for the encoder's own threads. One call counts
/// for an eighth, and the verdict changes only well past the middle either way: the share falls
/// when the next picture comes late, and a scene that changes for a moment should not flip it.
class WaitingShare {
public:
    template <class Call>
    auto measure(Call&& call) {
        const Instant start = std::chrono::steady_clock::now();
        const auto before = threadTimes();
        auto result = call();
        const Duration wall = std::chrono::steady_clock::now() - start;
        if (const auto after = threadTimes(); before && after && wall > Duration::zero()) {
            const Duration busy =
                after->running - before->running + (after->waitingForCore - before->waitingForCore);
            note(std::clamp(1 - Seconds(busy) / Seconds(wall), 0.0, 1.0));
        }
        return result;
    }

    bool isMostly() const { return isMostly_; }

private:
    static constexpr double weight = 1.0 / 8;
    static constexpr double mostlyAbove = 0.6;
    static constexpr double notMostlyBelow = 0.4;

    void note(double waiting) {
        share_ += (waiting - share_) * weight;
        if (share_ > mostlyAbove) isMostly_ = true;
        if (share_ < notMostlyBelow) isMostly_ = false;
    }

    double share_ = 0;
    bool isMostly_ = false;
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
        return waitingShare_.measure(
            [&] { return compressPicture(picture, presentationTime, forceKeyframe); });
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
        return encoder_->canHoldFrames() && waitingShare_.isMostly();
    }

private:
    struct Held {
        Seconds presentationTime{};
        bool showsChange = false;
    };

    std::optional<CompressedFrame> compressPicture(const Picture& picture, Seconds presentationTime,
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
    WaitingShare waitingShare_;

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
