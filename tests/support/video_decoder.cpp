/*
 * Decodes H.264 or HEVC payloads through libavcodec and measures the pictures that come out. Each
 * payload is copied, its unit lengths become start codes, and the decoder must return a frame for
 * it at once. The codec context lasts from call to call and carries parameter sets and reference
 * pictures, so payloads have to come in stream order.
 */
#include "tests/support/video_decoder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "shared/protocol/big_endian.h"

namespace pavo::test {
namespace {

template <class T>
std::shared_ptr<T> owned(T* object, void (*release)(T**)) {
    return {object, [release](T* pointer) { release(&pointer); }};
}

/// Puts a start code in the place of each unit's length. False when the lengths do not add up.
bool replaceLengthsWithStartCodes(std::span<std::uint8_t> units) {
    constexpr std::array<std::uint8_t, 4> startCode{0, 0, 0, 1};
    while (units.size() > startCode.size()) {
        // A length takes four bytes, just as a start code does, so the rewrite works in place. A
        // length of 5 makes a step of 9 to the next unit.
        const std::size_t size = startCode.size() + BigEndianReader(units).read<std::uint32_t>();
        if (size > units.size()) return false;
        std::ranges::copy(startCode, units.begin());
        units = units.subspan(size);
    }
    return units.empty();
}

int level(double fraction) {
    return std::clamp(static_cast<int>(std::lround(fraction * 255)), 0, 255);
}

}  // namespace

Size DecodedPicture::size() const {
    return {frame_->width, frame_->height};
}

int DecodedPicture::sample(Picture::Plane plane, int x, int y) const {
    // Rows lie linesize bytes apart, which can be more than the width.
    return frame_->data[plane][y * frame_->linesize[plane] + x];
}

int DecodedPicture::luma(int x, int y) const {
    return sample(Picture::luma, x, y);
}

Rgb DecodedPicture::rgb(int x, int y) const {
    // Luma 16 to 235 becomes 0 to 1. Chroma is centred on 128, with one sample for 2 by 2 pixels.
    // Luma 126 with both chromas at 128 gives 0.502, a grey of 128.
    const double brightness = (luma(x, y) - 16) / 219.0;
    const double blue = (sample(Picture::blueChroma, x / 2, y / 2) - 128) / 224.0;
    const double red = (sample(Picture::redChroma, x / 2, y / 2) - 128) / 224.0;
    return {level(brightness + 1.5748 * red), level(brightness - 0.1873 * blue - 0.4681 * red),
            level(brightness + 1.8556 * blue)};
}

bool DecodedPicture::isMarkedBt709() const {
    return frame_->color_primaries == AVCOL_PRI_BT709 && frame_->color_trc == AVCOL_TRC_BT709 &&
           frame_->colorspace == AVCOL_SPC_BT709 && frame_->color_range == AVCOL_RANGE_MPEG;
}

double DecodedPicture::lumaPsnr(const Picture& original) const {
    if (original.size() != size()) return 0;
    double squares = 0;
    for (int y = 0; y < frame_->height; ++y) {
        const std::uint8_t* row = original.row(Picture::luma, y);
        for (int x = 0; x < frame_->width; ++x) squares += std::pow(luma(x, y) - row[x], 2);
    }
    // Samples that are all off by one give 48.1 dB; identical pictures give infinity.
    return 10 * std::log10(255.0 * 255.0 * frame_->width * frame_->height / squares);
}

VideoDecoder::VideoDecoder(VideoCodec codec) {
    const AVCodec* decoder =
        avcodec_find_decoder(codec == VideoCodec::hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    context_ = owned(avcodec_alloc_context3(decoder), avcodec_free_context);
    // Asks for frames without a reordering delay, as decode expects one from each packet.
    context_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context_->err_recognition = AV_EF_EXPLODE;
    if (avcodec_open2(context_.get(), decoder, nullptr) < 0) {
        throw std::runtime_error("libavcodec has no such decoder");
    }
}

std::optional<DecodedPicture> VideoDecoder::decode(ByteView payload) {
    const auto packet = owned(av_packet_alloc(), av_packet_free);
    const auto frame = owned(av_frame_alloc(), av_frame_free);
    // The packet is a writable copy, with the padding that the decoder may read beyond the data.
    if (payload.empty() || av_new_packet(packet.get(), static_cast<int>(payload.size())) < 0) {
        return std::nullopt;
    }
    std::ranges::copy(payload, packet->data);
    // The first step that fails ends the chain, and a frame delivered with error flags counts as a
    // failure too.
    const bool isDecoded = replaceLengthsWithStartCodes({packet->data, payload.size()}) &&
                           avcodec_send_packet(context_.get(), packet.get()) == 0 &&
                           avcodec_receive_frame(context_.get(), frame.get()) == 0 &&
                           frame->decode_error_flags == 0;
    return isDecoded ? std::optional(DecodedPicture(frame)) : std::nullopt;
}

std::string VideoDecoder::profile() const {
    const char* name = avcodec_profile_name(context_->codec_id, context_->profile);
    return name != nullptr ? name : "";
}

}  // namespace pavo::test
