/*
 * Drives libx264 as an encoder that gives one compressed frame for each picture, at the quantiser
 * that the caller names. The settings become x264 parameters, with which the encoder is opened.
 * Each call then lends x264 the picture's planes and sorts the units that come back into parameter
 * sets and slices. The bytes of those units belong to x264 and last only until the next encode
 * call, so a frame must be used or copied before then.
 */
#include <algorithm>
#include <cstdint>
#include <span>

#include <fmt/core.h>
#include <x264.h>

#include "platform/linux/video/encoder_options.h"
#include "platform/linux/video/frame_encoder.h"

namespace pavo {
namespace {

// The order matters: the preset fills in every field, the size, rate and options then override it,
// and the profile comes last because it limits what the others have set.
x264_param_t parametersFor(const CompressionSettings& settings) {
    const EncoderOptions options = encoderOptions(settings);
    x264_param_t parameters;
    // A refusal is only noted here and in the steps below; the one throw after the last step
    // answers for them all.
    bool isAccepted =
        x264_param_default_preset(&parameters, options.preset.c_str(), options.tune.c_str()) == 0;
    parameters.i_width = settings.size.width;
    parameters.i_height = settings.size.height;
    parameters.i_fps_num = settings.expectedFps;
    parameters.i_fps_den = 1;
    // Each unit then starts with its length instead of a start code, and `encode` takes that
    // length off.
    parameters.b_annexb = 0;
    parameters.i_log_level = X264_LOG_NONE;
    for (const auto& [name, value] : options.parameters) {
        isAccepted &= x264_param_parse(&parameters, name.c_str(), value.c_str()) == 0;
    }
    isAccepted &= x264_param_apply_profile(&parameters, options.profile.c_str()) == 0;
    if (!isAccepted) throw CompressionError(optionRefused);

    // x264 confines a frame's own quantiser to those that its ratios would give. This ratio is used
    // for nothing else, and opens the whole range.
    parameters.rc.f_ip_factor = 0.02F;
    return parameters;
}

// The result points into `picture`, which must stay alive until the encode call returns. x264's
// plane pointers are not const, hence the cast; it copies the planes and does not write to them.
x264_picture_t inputFor(const Picture& picture) {
    x264_picture_t input;
    x264_picture_init(&input);
    input.img.i_csp = X264_CSP_I420;
    input.img.i_plane = Picture::planes.size();
    for (const auto plane : Picture::planes) {
        input.img.plane[plane] = const_cast<std::uint8_t*>(picture.row(plane, 0));
        input.img.i_stride[plane] = picture.stride(plane);
    }
    return input;
}

class X264Encoder final : public FrameEncoder {
public:
    explicit X264Encoder(x264_param_t parameters)
        : encoder_(x264_encoder_open(&parameters), x264_encoder_close) {
        if (!encoder_) throw CompressionError(cannotOpen);
    }

    std::optional<CompressedFrame> encode(const Picture& picture, int quantiser,
                                          bool forceKeyframe) override {
        x264_picture_t input = inputFor(picture);
        input.i_type = forceKeyframe ? X264_TYPE_IDR : X264_TYPE_AUTO;
        // x264 reads 0 as "choose for me", so the value is shifted by one: quantiser 20 goes in as
        // 21.
        input.i_qpplus1 = quantiser + 1;
        // x264 wants timestamps that keep rising, and a plain count does. The session sets the
        // frame's real time afterwards.
        input.i_pts = frameCount_++;

        x264_picture_t result;
        x264_nal_t* units = nullptr;
        int unitCount = 0;
        // Below zero is an error, and zero means that no frame came out; the caller treats both as
        // a lost frame.
        if (x264_encoder_encode(encoder_.get(), &units, &unitCount, &input, &result) <= 0) {
            return std::nullopt;
        }

        CompressedFrame frame{.isKeyframe = result.b_keyframe != 0};
        for (const x264_nal_t& unit : std::span(units, unitCount)) {
            const ByteView bytes = withoutLength(unit.p_payload, unit.i_payload);
            // Other kinds of unit, such as SEI messages, match neither branch and are dropped.
            if (unit.i_type == NAL_SPS || unit.i_type == NAL_PPS) {
                frame.parameterSets.push_back(bytes);
            } else if (unit.i_type == NAL_SLICE || unit.i_type == NAL_SLICE_IDR) {
                frame.slices.push_back(bytes);
            }
        }
        return frame;
    }

    std::string settings() const override {
        // Asks the open encoder, since x264 adjusts some parameters while opening.
        x264_param_t actual;
        x264_encoder_parameters(encoder_.get(), &actual);
        // Open, x264 has set the slice count to that of its sliced threads; none set means one.
        return fmt::format(
            "x264 {}x{} at {} fps: {} threads, sliced threads {}, {} slices", actual.i_width,
            actual.i_height, actual.i_fps_num / std::max(actual.i_fps_den, 1U), actual.i_threads,
            actual.b_sliced_threads != 0 ? "on" : "off", std::max(actual.i_slice_count, 1));
    }

private:
    std::unique_ptr<x264_t, decltype(&x264_encoder_close)> encoder_;
    std::int64_t frameCount_ = 0;
};

}  // namespace

std::unique_ptr<FrameEncoder> openX264(const CompressionSettings& settings) {
    return std::make_unique<X264Encoder>(parametersFor(settings));
}

}  // namespace pavo
