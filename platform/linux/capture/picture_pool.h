#pragma once

#include <vector>

#include "platform/picture.h"

namespace pavo {

/// Reuses the memory of pictures that nobody holds any more, and keeps at most `depth` of them.
class PicturePool {
public:
    PicturePool(Size size, int depth) : size_(size), depth_(depth) {}

    struct Taken {
        std::shared_ptr<Picture> picture;

        /// It is the one that was taken last, and shows what was put in it then.
        bool isLatest = false;
    };

    Taken take();

private:
    Size size_;
    int depth_;

    /// The latest comes first.
    std::vector<std::shared_ptr<Picture>> pictures_;
};

}  // namespace pavo
