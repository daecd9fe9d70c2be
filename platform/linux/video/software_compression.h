#pragma once

#include <memory>

#include "platform/compression.h"

namespace pavo {

class EncoderShelf;

/// H.264 by x264 and HEVC by x265. A session may outlive this object.
class SoftwareCompression final : public Compression {
public:
    SoftwareCompression();

    std::unique_ptr<CompressionSession> createSession(const CompressionSettings& settings) override;

private:
    std::shared_ptr<EncoderShelf> shelf_;
};

}  // namespace pavo
