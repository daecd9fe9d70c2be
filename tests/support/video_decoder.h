#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/compression.h"
#include "tests/support/rgb.h"

struct AVCodecContext;
struct AVFrame;

namespace pavo::test {

/// Cheap to copy.
class DecodedPicture {
public:
    explicit DecodedPicture(std::shared_ptr<const AVFrame> frame) : frame_(std::move(frame)) {}

    Size size() const;
    int luma(int x, int y) const;

    /// Read as BT.709 in video range.
    Rgb rgb(int x, int y) const;

    /// The stream says that its primaries, transfer and matrix are BT.709, in video range.
    bool isMarkedBt709() const;

    /// The peak signal-to-noise ratio of the luma, in decibels.
    double lumaPsnr(const Picture& original) const;

private:
    int sample(Picture::Plane plane, int x, int y) const;

    std::shared_ptr<const AVFrame> frame_;
};

/// Decodes the payloads of video packets with libavcodec, which shares no code with the encoders.
class VideoDecoder {
public:
    explicit VideoDecoder(VideoCodec codec);

    /// The picture that this very payload holds. Nothing when it is malformed, has errors, or
    /// depends on parameter sets that have not come.
    std::optional<DecodedPicture> decode(ByteView payload);

    /// As the stream names it, such as "High"; empty before the first picture.
    std::string profile() const;

private:
    std::shared_ptr<AVCodecContext> context_;
};

}  // namespace pavo::test
