#include "platform/linux/video/encoder_options.h"

#include "platform/linux/video/rate_control.h"

namespace pavo {
namespace {

using Parameters = decltype(EncoderOptions::parameters);

Parameters commonParameters(const CompressionSettings& settings) {
    return {
        // Where the data rate demands it, `RateControl` overrides this frame by frame.
        {"qp", std::to_string(RateControl::finestQuantiser)},
        {"ipratio", "1"},

        {"keyint", std::to_string(settings.maxKeyframeInterval)},
        {"scenecut", "0"},
        {"open-gop", "0"},
        {"repeat-headers", "1"},

        {"colorprim", "bt709"},
        {"transfer", "bt709"},
        {"colormatrix", "bt709"},
    };
}

EncoderOptions x264Options() {
    // The preset alone uses no tool of the High profile, and the stream would be marked Baseline.
    return {"ultrafast", "zerolatency", "high", {{"8x8dct", "1"}}};
}

EncoderOptions x265Options() {
    return {"ultrafast",
            "zerolatency",
            "main",
            {
                // x265 puts few cores to work on one frame: a large screen in full motion got 11
                // frames a second. Three at once gave it 39, each out three pictures later but no
                // later in time, as it waits less for the frame before. When the screen stops, a
                // repeat of the last picture brings the held frames out.
                {"frame-threads", "3"},
                // Large blocks make quick work of what is flat or has only moved. Blocks of 8 would
                // make text smaller still, but keyframes three times as slow.
                {"ctu", "64"},
                {"min-cu-size", "16"},
                {"rd", "1"},
                {"deblock", "false"},
                // On keyframes only, and there for `X265Encoder` to close without a leak.
                {"sao", "true"},
                {"selective-sao", "1"},
                {"info", "0"},
                {"range", "limited"},
            }};
}

}  // namespace

EncoderOptions encoderOptions(const CompressionSettings& settings) {
    EncoderOptions options = settings.codec == VideoCodec::hevc ? x265Options() : x264Options();
    const Parameters common = commonParameters(settings);
    options.parameters.insert(options.parameters.end(), common.begin(), common.end());
    return options;
}

}  // namespace pavo
