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
    // The tune keeps x265 to one frame thread and one slice. More of either puts more cores to work
    // in full motion, but x265 then hands each frame back a picture or two later: eight slices gave
    // a third more frames a second and half as long again from grab to frame, two frame threads a
    // sixth more frames and three times as long.
    return {"ultrafast",
            "zerolatency",
            "main",
            {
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
