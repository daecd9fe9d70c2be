#pragma once

#include <cstdint>

#include "platform/picture.h"

namespace pavo {

/// The rows from `top` up to, and without, `bottom`.
struct Rows {
    int top = 0;
    int bottom = 0;

    bool isEmpty() const { return bottom <= top; }
};

/// Blue, green, red and one that is unused.
constexpr int bytesPerScreenPixel = 4;

/// Fills `rows` of `picture` from `screenPixels`, a whole image of the same size with no gaps
/// between its rows. Both ends of `rows` are even.
void convertToPicture(const std::uint8_t* screenPixels, Rows rows, Picture& picture);

/// Stretches the whole of `from` over the whole of `to`.
void scalePicture(const Picture& from, Picture& to);

}  // namespace pavo
