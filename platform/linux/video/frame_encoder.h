#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/compression.h"

namespace pavo {

/// What differs between x264 and x265: one picture in, and the NAL units of its frame out.
class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;

    /// Nothing when the library failed.
    virtual std::optional<CompressedFrame> encode(const Picture& picture, int quantiser,
                                                  bool forceKeyframe) = 0;

    /// What the library runs with, as it tells it once open: for the log.
    virtual std::string settings() const = 0;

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
