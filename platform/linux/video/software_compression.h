#pragma once

#include "platform/compression.h"

namespace pavo {

/// H.264 by x264 and HEVC by x265.
class SoftwareCompression final : public Compression {
public:
    std::unique_ptr<CompressionSession> createSession(const CompressionSettings& settings) override;
};

}  // namespace pavo
