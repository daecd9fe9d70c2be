#include <algorithm>
#include <span>

#include <fmt/core.h>
#include <x265.h>

#include "platform/linux/video/encoder_options.h"
#include "platform/linux/video/frame_encoder.h"
#include "platform/linux/video/x265_library.h"

// x265's workers lower their own priority, as suits a film that is encoded in the background, and
// it cannot be raised again. Any busy program would then freeze the stream, so the program brings a
// `nice` of its own that does nothing.
extern "C" int nice(int /*increment*/) noexcept {
    return 0;
}

namespace pavo {
namespace {

using Parameters = std::unique_ptr<x265_param, decltype(&x265_param_free)>;

struct Closer {
    void operator()(x265_encoder* encoder) const { X265Library::shared().close(encoder); }
};

Parameters parametersFor(const CompressionSettings& settings) {
    const EncoderOptions options = encoderOptions(settings);
    Parameters parameters(x265_param_alloc(), x265_param_free);
    bool isAccepted = x265_param_default_preset(parameters.get(), options.preset.c_str(),
                                                options.tune.c_str()) == 0;
    parameters->sourceWidth = settings.size.width;
    parameters->sourceHeight = settings.size.height;
    parameters->fpsNum = settings.expectedFps;
    parameters->fpsDenom = 1;
    parameters->bAnnexB = 0;
    parameters->logLevel = X265_LOG_NONE;
    for (const auto& [name, value] : options.parameters) {
        isAccepted &= x265_param_parse(parameters.get(), name.c_str(), value.c_str()) == 0;
    }
    isAccepted &= x265_param_apply_profile(parameters.get(), options.profile.c_str()) == 0;
    if (!isAccepted) throw CompressionError(optionRefused);
    return parameters;
}

class X265Encoder final : public FrameEncoder {
public:
    explicit X265Encoder(const CompressionSettings& settings)
        : parameters_(parametersFor(settings)), encoder_(X265Library::shared().open(*parameters_)) {
        if (!encoder_) throw CompressionError(cannotOpen);
    }

    ~X265Encoder() override { partWithLoopFilter(); }

    std::optional<CompressedFrame> encode(const Picture& picture, int quantiser,
                                          bool forceKeyframe) override {
        x265_picture input = inputFor(picture);
        input.sliceType = forceKeyframe ? X265_TYPE_IDR : X265_TYPE_AUTO;
        input.forceqp = quantiser + 1;
        input.pts = frameCount_++;

        x265_picture result;
        x265_picture_init(parameters_.get(), &result);
        x265_nal* units = nullptr;
        std::uint32_t unitCount = 0;
        int status = x265_encoder_encode(encoder_.get(), &units, &unitCount, &input, &result);
        // With one frame thread and one slice each frame comes out of the call that takes its
        // picture. Should x265 keep it anyway, a flush brings it out, and leaves the stream open.
        if (status == 0) {
            status = x265_encoder_encode(encoder_.get(), &units, &unitCount, nullptr, &result);
        }
        if (status <= 0) return std::nullopt;

        CompressedFrame frame{.isKeyframe = result.sliceType == X265_TYPE_IDR};
        for (const x265_nal& unit : std::span(units, unitCount)) {
            const ByteView bytes = withoutLength(unit.payload, unit.sizeBytes);
            if (unit.type < NAL_UNIT_VPS) {
                frame.slices.push_back(bytes);
            } else if (unit.type <= NAL_UNIT_PPS) {
                frame.parameterSets.push_back(bytes);
            }
        }
        return frame;
    }

    std::string settings() const override {
        x265_param actual;
        x265_encoder_parameters(encoder_.get(), &actual);
        return fmt::format(
            "x265 {}x{} at {} fps: {} frame thread, {} slices, wavefront {}, ctu {}, min-cu {}, "
            "rd {}, deblock {}, sao {}",
            actual.sourceWidth - actual.confWinRightOffset,
            actual.sourceHeight - actual.confWinBottomOffset,
            actual.fpsNum / std::max(actual.fpsDenom, 1U), actual.frameNumThreads, actual.maxSlices,
            actual.bEnableWavefront != 0 ? "on" : "off", actual.maxCUSize, actual.minCUSize,
            actual.rdLevel, actual.bEnableLoopFilter != 0 ? "on" : "off",
            actual.bEnableSAO != 0 ? "on" : "off");
    }

private:
    /// x265 frees a frame thread's loop-filter buffers only if the last frame that the thread
    /// encoded used the loop filter, which only keyframes do here. Else some 200 kB stay behind for
    /// good, and with them the pages around them. So the last frame is a keyframe of a flat
    /// picture, which takes little time, and goes nowhere.
    void partWithLoopFilter() {
        x265_param actual;
        x265_encoder_parameters(encoder_.get(), &actual);
        const Bytes flat(static_cast<std::size_t>(actual.sourceWidth) * actual.sourceHeight);
        x265_picture input;
        x265_picture_init(parameters_.get(), &input);
        for (const auto plane : Picture::planes) {
            input.planes[plane] = const_cast<std::uint8_t*>(flat.data());
            input.stride[plane] = plane == 0 ? actual.sourceWidth : actual.sourceWidth / 2;
        }
        input.sliceType = X265_TYPE_IDR;

        x265_nal* units = nullptr;
        std::uint32_t unitCount = 0;
        for (int thread = 0; thread < actual.frameNumThreads; ++thread) {
            input.pts = frameCount_++;
            x265_encoder_encode(encoder_.get(), &units, &unitCount, &input, nullptr);
        }
        while (x265_encoder_encode(encoder_.get(), &units, &unitCount, nullptr, nullptr) > 0) {
        }
    }

    x265_picture inputFor(const Picture& picture) const {
        x265_picture input;
        x265_picture_init(parameters_.get(), &input);
        for (const auto plane : Picture::planes) {
            input.planes[plane] = const_cast<std::uint8_t*>(picture.row(plane, 0));
            input.stride[plane] = picture.stride(plane);
        }
        return input;
    }

    Parameters parameters_;
    std::unique_ptr<x265_encoder, Closer> encoder_;
    std::int64_t frameCount_ = 0;
};

}  // namespace

std::unique_ptr<FrameEncoder> openX265(const CompressionSettings& settings) {
    return std::make_unique<X265Encoder>(settings);
}

}  // namespace pavo
