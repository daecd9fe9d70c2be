#pragma once

#include <memory>
#include <optional>

#include "platform/compression.h"

namespace pavo {

/// What differs between x264 and x265: one picture in, its NAL units out.
class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;

    virtual std::optional<CompressedFrame> encode(const Picture& picture, int quantiser,
                                                  bool forceKeyframe) = 0;

protected:
    /// Both libraries are told to put four bytes of length before each unit.
    static ByteView withoutLength(const std::uint8_t* unit, std::size_t size) {
        return ByteView(unit, size).subspan(4);
    }
};

/// The status of a `CompressionError`.
enum EncoderFailure { unusableSize = -1, optionRefused = -2, cannotOpen = -3 };

/// Both throw `CompressionError`.
std::unique_ptr<FrameEncoder> openX264(const CompressionSettings& settings);
std::unique_ptr<FrameEncoder> openX265(const CompressionSettings& settings);

}  // namespace pavo
