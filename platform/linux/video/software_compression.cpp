#include "platform/linux/video/software_compression.h"

#include <malloc.h>

#include "platform/linux/video/encoder_shelf.h"
#include "platform/linux/video/rate_control.h"

namespace pavo {
namespace {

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
          meter_(settings.size),
          rateControl_(settings.rate),
          keyframeInterval_(settings.maxKeyframeIntervalDuration) {}

    ~SoftwareSession() override { shelf_->put(settings_, std::move(encoder_)); }

    std::optional<CompressedFrame> compress(const Picture& picture, Seconds presentationTime,
                                            bool forceKeyframe) override {
        const bool isKeyframe = forceKeyframe || !lastKeyframe_ ||
                                presentationTime - *lastKeyframe_ >= keyframeInterval_;
        const Detail detail = meter_.measure(picture);
        const int quantiser = rateControl_.chooseQuantiser(detail, presentationTime, isKeyframe);
        auto frame = encoder_->encode(picture, quantiser, isKeyframe);
        if (const auto coarser =
                frame ? rateControl_.secondAttempt(byteCount(*frame)) : std::nullopt) {
            frame = encoder_->encode(picture, *coarser, true);
        }
        if (!frame) return std::nullopt;

        if (frame->isKeyframe) lastKeyframe_ = presentationTime;
        frame->overrun = rateControl_.recordFrame(byteCount(*frame));
        frame->isCoarse = rateControl_.isCoarse();
        return frame;
    }

    void setRate(const DataRate& rate) override { rateControl_.setRate(rate); }

private:
    const CompressionSettings settings_;
    const std::shared_ptr<EncoderShelf> shelf_;
    std::unique_ptr<FrameEncoder> encoder_;
    DetailMeter meter_;
    RateControl rateControl_;
    const Seconds keyframeInterval_;
    std::optional<Seconds> lastKeyframe_;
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
