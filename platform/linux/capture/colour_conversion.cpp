#include "platform/linux/capture/colour_conversion.h"

#include <cstring>

#include <libyuv/scale.h>

// libyuv converts to BT.601 only, so the conversion is a plain loop that the compiler vectorises.

namespace pavo {
namespace {

/// One row of the BT.709 matrix for video range, in 65,536ths.
struct Weights {
    int red, green, blue, offset;
};
constexpr Weights lumaWeights{11'966, 40'254, 4'064, 16};
constexpr Weights blueWeights{-6'596, -22'188, 28'784, 128};
constexpr Weights redWeights{28'784, -26'145, -2'639, 128};

/// The sum of 2^`log2Count` pixels, two channels to a word.
template <int log2Count>
struct PixelSum {
    std::uint32_t redAndBlue = 0;
    std::uint32_t green = 0;

    [[gnu::always_inline]] PixelSum& add(const std::uint8_t* row, int x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + x * bytesPerScreenPixel, sizeof pixel);
        redAndBlue += pixel & 0x00FF00FF;
        green += (pixel >> 8) & 0xFF;
        return *this;
    }

    [[gnu::always_inline]] std::uint8_t weigh(Weights weights) const {
        constexpr int shift = 16 + log2Count;
        const int sum = weights.red * static_cast<int>(redAndBlue >> 16) +
                        weights.green * static_cast<int>(green) +
                        weights.blue * static_cast<int>(redAndBlue & 0xFFFF);
        return (sum + (weights.offset << shift) + (1 << (shift - 1))) >> shift;
    }
};

[[gnu::always_inline]] inline void convertLuma(const std::uint8_t* __restrict pixels, int width,
                                               std::uint8_t* __restrict luma) {
    for (int x = 0; x < width; ++x) luma[x] = PixelSum<0>().add(pixels, x).weigh(lumaWeights);
}

[[gnu::always_inline]] inline void convertChroma(const std::uint8_t* __restrict upper,
                                                 const std::uint8_t* __restrict lower, int width,
                                                 std::uint8_t* __restrict blue,
                                                 std::uint8_t* __restrict red) {
    for (int x = 0; x < width / 2; ++x) {
        PixelSum<2> block;
        block.add(upper, 2 * x).add(upper, 2 * x + 1).add(lower, 2 * x).add(lower, 2 * x + 1);
        blue[x] = block.weigh(blueWeights);
        red[x] = block.weigh(redWeights);
    }
}

[[gnu::always_inline]] inline void convertRows(const std::uint8_t* screenPixels, Rows rows,
                                               Picture& picture) {
    const int width = picture.size().width;
    const std::ptrdiff_t stride = std::ptrdiff_t{width} * bytesPerScreenPixel;
    for (int y = rows.top; y < rows.bottom; y += 2) {
        const std::uint8_t* upper = screenPixels + y * stride;
        const std::uint8_t* lower = upper + stride;
        convertLuma(upper, width, picture.row(Picture::luma, y));
        convertLuma(lower, width, picture.row(Picture::luma, y + 1));
        convertChroma(upper, lower, width, picture.row(Picture::blueChroma, y / 2),
                      picture.row(Picture::redChroma, y / 2));
    }
}

#ifdef __x86_64__
// Chosen by hand, because `target_clones` picks its clone before a sanitizer is ready for it.
[[gnu::target("avx2")]] void convertRowsWithAvx2(const std::uint8_t* screenPixels, Rows rows,
                                                 Picture& picture) {
    convertRows(screenPixels, rows, picture);
}
#endif

}  // namespace

void convertToPicture(const std::uint8_t* screenPixels, Rows rows, Picture& picture) {
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2")) return convertRowsWithAvx2(screenPixels, rows, picture);
#endif
    convertRows(screenPixels, rows, picture);
}

void scalePicture(const Picture& from, Picture& to) {
    for (const auto plane : Picture::planes) {
        const int divisor = plane == Picture::luma ? 1 : 2;
        libyuv::ScalePlane(from.row(plane, 0), from.stride(plane), from.size().width / divisor,
                           from.size().height / divisor, to.row(plane, 0), to.stride(plane),
                           to.size().width / divisor, to.size().height / divisor,
                           libyuv::kFilterBox);
    }
}

}  // namespace pavo
