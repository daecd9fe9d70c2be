/*
 * Compresses a stream of pictures in software, one call for each picture. A session takes an
 * encoder from a shelf shared with the object that created it, and puts it back when it ends. For
 * each picture it measures the detail, lets the rate control choose a quantiser and encodes; a
 * frame that came out far too large is encoded once more, as a keyframe. The size of the frame
 * that is kept goes back to the rate control, whose answer leaves with the frame as its overrun.
 */
#include "platform/linux/video/software_compression.h"

#include <optional>

#include <malloc.h>

#include "platform/linux/video/encoder_shelf.h"
#include "platform/linux/video/rate_control.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"SoftwareCompression"};

// A binary megabit, so 20'971'520 bits per second are logged as 20 Mbps.
constexpr double bitsPerMegabit = 1'048'576;

// Parameter sets count as well as slices, so the rate control is charged for all that a keyframe
// carries.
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
          rateControl_(settings.rate) {
        logger.notice("Compressing with {}, at {:.0f} Mbps", encoder_->settings(),
                      static_cast<double>(settings.rate.averageBitsPerSecond) / bitsPerMegabit);
    }

    ~SoftwareSession() override { shelf_->put(settings_, std::move(encoder_)); }

    std::optional<CompressedFrame> compress(const Picture& picture, Seconds presentationTime,
                                            bool forceKeyframe) override {
        const bool isKeyframe = forceKeyframe || isKeyframeDue(presentationTime);
        const int quantiser =
            rateControl_.chooseQuantiser(meter_.measure(picture), presentationTime, isKeyframe);
        auto frame = encoder_->encode(picture, quantiser, isKeyframe);
        if (frame) {
            // The encoder may already refer to the attempt that is thrown away here. A keyframe
            // needs no earlier frame, so whoever decodes the stream misses nothing.
            if (const auto coarser = rateControl_.secondAttempt(byteCount(*frame))) {
                frame = encoder_->encode(picture, *coarser, true);
            }
        }
        if (!frame) {
            // What the library keeps to refer to is in doubt, and the tablet may lack a frame.
            lastKeyframe_.reset();
            return std::nullopt;
        }
        return finish(std::move(*frame), presentationTime);
    }

    void setRate(const DataRate& rate) override { rateControl_.setRate(rate); }

private:
    // The `+ 1` stands for the frame about to be made. With a `maxKeyframeInterval` of 3, two
    // frames follow a keyframe and the third is due, as 2 + 1 >= 3.
    bool isKeyframeDue(Seconds time) const {
        return !lastKeyframe_ || time - *lastKeyframe_ >= settings_.maxKeyframeIntervalDuration ||
               framesSinceKeyframe_ + 1 >= settings_.maxKeyframeInterval;
    }

    CompressedFrame finish(CompressedFrame frame, Seconds presentationTime) {
        frame.presentationTime = presentationTime;
        // Goes by what the encoder made, not by what it was asked for, so a keyframe of its own
        // choosing restarts both limits too.
        if (frame.isKeyframe) {
            lastKeyframe_ = presentationTime;
            framesSinceKeyframe_ = 0;
        } else {
            ++framesSinceKeyframe_;
        }
        frame.overrun = rateControl_.recordFrame(byteCount(frame));
        frame.isCoarse = rateControl_.isCoarse();
        return frame;
    }

    const CompressionSettings settings_;
    // Stands before `encoder_`, whose initialiser takes the encoder from it.
    const std::shared_ptr<EncoderShelf> shelf_;
    std::unique_ptr<FrameEncoder> encoder_;
    DetailMeter meter_;
    RateControl rateControl_;
    // Empty before the first frame and after a failed one, which makes the next frame a keyframe.
    std::optional<Seconds> lastKeyframe_;
    int framesSinceKeyframe_ = 0;
};

}  // namespace

SoftwareCompression::SoftwareCompression() : shelf_(std::make_shared<EncoderShelf>()) {
    // An encoder's large blocks are mapped on their own, and go back to the system when it closes.
    // Without a fixed limit glibc would raise it on seeing them freed, and keep the next encoder's
    // blocks in a heap that no trim empties.
    constexpr int ownMappingFrom = 1 << 20;
    // Holds for the whole process: 1 << 20 bytes are 1 MiB, and smaller blocks still come from the
    // heap.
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
