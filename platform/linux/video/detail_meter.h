#pragma once

#include "platform/picture.h"

namespace pavo {

/// How much there is to compress: the sum of the steps in luma from each pixel to its neighbours.
struct Detail {
    double total = 0;

    /// The part that lies where the picture differs from the one before.
    double changed = 0;
};

/// Estimates the detail of each picture of a stream from a sample of its rows.
class DetailMeter {
public:
    explicit DetailMeter(Size size);

    Detail measure(const Picture& picture);

private:
    Bytes previousRows_;
};

}  // namespace pavo
