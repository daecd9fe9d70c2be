#include "platform/picture.h"

namespace pavo {
namespace {

std::size_t pixelCount(Size size) {
    return static_cast<std::size_t>(size.width) * size.height;
}

}  // namespace

bool Picture::canHave(Size size) {
    return size.width > 0 && size.height > 0 && size.width % 2 == 0 && size.height % 2 == 0;
}

Picture::Picture(Size size) : size_(size), bytes_(pixelCount(size) * 3 / 2) {}

std::size_t Picture::offset(Plane plane, int y) const {
    const std::size_t pixels = pixelCount(size_);
    const std::array starts{std::size_t{0}, pixels, pixels + pixels / 4};
    return starts[plane] + static_cast<std::size_t>(y) * stride(plane);
}

}  // namespace pavo
