/*
 * Supplies suites parameterised by `VideoCodec` with both values and a readable name for each
 * instance.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/compression.h"

namespace pavo::test {

/// INSTANTIATE_TEST_SUITE_P(Codecs, SomeTest, bothCodecs(), codecName);
inline auto bothCodecs() {
    return testing::Values(VideoCodec::h264, VideoCodec::hevc);
}

inline std::string codecName(const testing::TestParamInfo<VideoCodec>& info) {
    return info.param == VideoCodec::hevc ? "hevc" : "h264";
}

}  // namespace pavo::test
