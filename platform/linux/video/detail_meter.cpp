/*
 * Sums luma differences to the right and below on every thirteenth row, and counts a run of pixels
 * as changed when it differs from the same run in the picture before. Pictures must have the size
 * given at construction, which fixes the room for the kept rows.
 */
#include "platform/linux/video/detail_meter.h"

#include <algorithm>
#include <cstdlib>

namespace pavo {
namespace {

/// A prime, so as not to fall in step with lines of text.
constexpr int rowSpacing = 13;
constexpr int runLength = 64;

int sumOfDifferences(const std::uint8_t* one, const std::uint8_t* other, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += std::abs(one[i] - other[i]);
    return sum;
}

}  // namespace

DetailMeter::DetailMeter(Size size)
    : previousRows_(static_cast<std::size_t>(size.width) * (size.height / rowSpacing + 1)) {}

Detail DetailMeter::measure(const Picture& picture) {
    const auto [width, height] = picture.size();
    Detail detail;
    std::uint8_t* previous = previousRows_.data();
    for (int y = 0; y + 1 < height; y += rowSpacing, previous += width) {
        const std::uint8_t* row = picture.row(Picture::luma, y);
        const std::uint8_t* below = picture.row(Picture::luma, y + 1);
        for (int x = 0; x < width; x += runLength) {
            // The last pixel has no right neighbour: at a width of 1920 the run from 1856 holds
            // 63.
            const int count = std::min(runLength, width - 1 - x);
            const int steps = sumOfDifferences(row + x, row + x + 1, count) +
                              sumOfDifferences(row + x, below + x, count);
            // Each sampled row stands for all the rows up to the next.
            detail.total += steps * rowSpacing;
            if (!std::equal(row + x, row + x + count, previous + x)) {
                detail.changed += steps * rowSpacing;
            }
        }
        std::copy_n(row, width, previous);
    }
    return detail;
}

}  // namespace pavo
