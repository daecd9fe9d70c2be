#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/bytes.h"
#include "platform/geometry.h"

namespace pavo {

/// Pixels as the encoders take them: 8-bit planar 4:2:0, BT.709, video range.
class Picture {
public:
    enum Plane { luma, blueChroma, redChroma };
    static constexpr std::array planes{luma, blueChroma, redChroma};

    /// Both sides must be even.
    static bool canHave(Size size);

    explicit Picture(Size size);

    Size size() const { return size_; }

    /// The bytes from one row of the plane to the next.
    int stride(Plane plane) const { return plane == luma ? size_.width : size_.width / 2; }

    const std::uint8_t* row(Plane plane, int y) const { return &bytes_[offset(plane, y)]; }
    std::uint8_t* row(Plane plane, int y) { return &bytes_[offset(plane, y)]; }

private:
    std::size_t offset(Plane plane, int y) const;

    Size size_;
    Bytes bytes_;
};

/// A picture never changes while someone holds it.
using SharedPicture = std::shared_ptr<const Picture>;

}  // namespace pavo
