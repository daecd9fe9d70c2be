#pragma once

#include <memory>
#include <optional>

#include "platform/compression.h"

namespace pavo {

/// What differs between x264 and x265: one picture in, and the NAL units of the oldest frame that
/// is done out, if any. Frames come out in the order of their pictures.
class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;

    virtual std::optional<CompressedFrame> encode(const Picture& picture, int quantiser,
                                                  bool forceKeyframe) = 0;

    /// Whether a frame can come out after a later picture has gone in.
    virtual bool canHoldFrames() const = 0;

    /// The pictures that have gone in and whose frames have not come out.
    virtual int heldFrames() const = 0;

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
