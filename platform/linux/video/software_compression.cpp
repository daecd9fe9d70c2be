#include "platform/linux/video/software_compression.h"

#include <malloc.h>

#include "platform/linux/video/frame_encoder.h"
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
    explicit SoftwareSession(const CompressionSettings& settings)
        : encoder_(settings.codec == VideoCodec::hevc ? openX265(settings) : openX264(settings)),
          meter_(settings.size),
          rateControl_(settings.rate),
          keyframeInterval_(settings.maxKeyframeIntervalDuration) {}

    ~SoftwareSession() override {
        // The allocator would keep the encoder's hundred megabytes for as long as the host runs.
        encoder_.reset();
        malloc_trim(0);
    }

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
    std::unique_ptr<FrameEncoder> encoder_;
    DetailMeter meter_;
    RateControl rateControl_;
    const Seconds keyframeInterval_;
    std::optional<Seconds> lastKeyframe_;
};

}  // namespace

std::unique_ptr<CompressionSession> SoftwareCompression::createSession(
    const CompressionSettings& settings) {
    if (!Picture::canHave(settings.size)) {
        throw CompressionError(unusableSize);
    }
    return std::make_unique<SoftwareSession>(settings);
}

}  // namespace pavo
