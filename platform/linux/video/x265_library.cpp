#include "platform/linux/video/x265_library.h"

#include <cstdint>

#include "platform/linux/video/rate_control.h"
#include "platform/picture.h"

namespace pavo {
namespace {

/// A few blocks, which take no time at all.
constexpr int tableMakerSide = 64;

}  // namespace

X265Library& X265Library::shared() {
    static X265Library library;
    return library;
}

x265_encoder* X265Library::open(x265_param& parameters) {
    const std::scoped_lock lock(mutex_);
    if (openCount_ == 0) makeCostTables(parameters);
    x265_encoder* encoder = x265_encoder_open(&parameters);
    if (encoder != nullptr) {
        ++openCount_;
    } else if (openCount_ == 0) {
        x265_cleanup();
    }
    return encoder;
}

/// Encoders may close while others open or work; the tables go only once none is left.
void X265Library::close(x265_encoder* encoder) {
    x265_encoder_close(encoder);
    const std::scoped_lock lock(mutex_);
    if (--openCount_ == 0) x265_cleanup();
}

/// An encoder of the same blocks, as all in the process must have, and of a few of them makes a
/// keyframe with each quantiser, and leaves its table behind. Keyframes only, so that it closes
/// without the loop filter's leak.
void X265Library::makeCostTables(const x265_param& like) {
    x265_param parameters = like;
    parameters.sourceWidth = tableMakerSide;
    parameters.sourceHeight = tableMakerSide;
    parameters.numaPools = "none";
    x265_encoder* encoder = x265_encoder_open(&parameters);
    if (encoder == nullptr) return;

    const Bytes flat(static_cast<std::size_t>(tableMakerSide) * tableMakerSide);
    x265_picture input;
    x265_picture_init(&parameters, &input);
    for (const auto plane : Picture::planes) {
        input.planes[plane] = const_cast<std::uint8_t*>(flat.data());
        input.stride[plane] = plane == 0 ? tableMakerSide : tableMakerSide / 2;
    }
    input.sliceType = X265_TYPE_IDR;
    x265_nal* units = nullptr;
    std::uint32_t unitCount = 0;
    for (int quantiser = RateControl::finestQuantiser; quantiser <= RateControl::coarsestQuantiser;
         ++quantiser) {
        input.forceqp = quantiser + 1;
        input.pts = quantiser;
        x265_encoder_encode(encoder, &units, &unitCount, &input, nullptr);
    }
    x265_encoder_close(encoder);
}

}  // namespace pavo
