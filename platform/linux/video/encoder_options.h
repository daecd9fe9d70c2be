#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/compression.h"

namespace pavo {

/// How x264 or x265 is set up, in the words of its own command line.
struct EncoderOptions {
    std::string preset;
    std::string tune;
    std::string profile;
    std::vector<std::pair<std::string, std::string>> parameters;
};

EncoderOptions encoderOptions(const CompressionSettings& settings);

}  // namespace pavo
