#include "platform/linux/capture/parallel_converter.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace pavo::test {
namespace {

TEST(ParallelConverter, GivesThePictureThatOneThreadWouldAndTouchesNoOtherRow) {
    constexpr Size size{1600, 1000};
    Bytes pixels(size.width * size.height * bytesPerScreenPixel);
    std::ranges::generate(pixels, std::minstd_rand());
    ParallelConverter converter;

    for (const Rows rows : {Rows{0, 1000}, Rows{10, 976}, Rows{500, 502}}) {
        Picture expected(size);
        Picture actual(size);
        convertToPicture(pixels.data(), rows, expected);
        converter.convert(pixels.data(), rows, actual);

        const std::uint8_t* planes = expected.row(Picture::luma, 0);
        EXPECT_TRUE(std::equal(planes, planes + size.width * size.height * 3 / 2,
                               actual.row(Picture::luma, 0)))
            << "from row " << rows.top;
    }
}

}  // namespace
}  // namespace pavo::test
