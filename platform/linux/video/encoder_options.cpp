#include "platform/linux/video/encoder_options.h"

#include "platform/linux/video/rate_control.h"

namespace pavo {
namespace {

using Parameters = decltype(EncoderOptions::parameters);

Parameters commonParameters(VideoCodec codec) {
    return {
        // Where the data rate demands it, `RateControl` overrides this frame by frame.
        {"qp", std::to_string(RateControl::finestQuantiser)},
        {"ipratio", "1"},

        // The session makes keyframes by time and by its own count of pictures, and would not have
        // the library make others.
        {"keyint", codec == VideoCodec::hevc ? "-1" : "infinite"},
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
                // One frame at a time, so that each frame comes out of the call that takes its
                // picture. More would keep frames back: three held each for three pictures.
                {"frame-threads", "1"},
                // Within the frame, rows of blocks run side by side, twice as many of 32 as of 64:
                // a large screen in full motion went from 27 frames a second to 35 to 42. Slices
                // would run more rows at once, but x265 3.5 then hangs now and then, or fails.
                {"ctu", "32"},
                // Blocks of 8 would make text smaller still, but keyframes three times as slow.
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
    const Parameters common = commonParameters(settings.codec);
    options.parameters.insert(options.parameters.end(), common.begin(), common.end());
    return options;
}

}  // namespace pavo
