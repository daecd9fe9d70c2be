#pragma once

#include <atomic>
#include <vector>

#include "platform/picture.h"

namespace pavo {

/// Reuses the memory of pictures that nobody holds any more, and keeps at most `depth` of them. A
/// picture may be let go of on any thread, and all that thread did with it is done before the pool
/// hands it out again.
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
    struct Slot {
        explicit Slot(Size size) : picture(size) {}

        Picture picture;
        std::atomic<bool> isOut = false;
    };

    Size size_;
    int depth_;

    /// The latest comes first.
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace pavo
