#include "platform/linux/capture/picture_pool.h"

#include <algorithm>

namespace pavo {

PicturePool::Taken PicturePool::take() {
    const auto unheld =
        std::ranges::find_if(pictures_, [](const auto& kept) { return kept.use_count() == 1; });
    if (unheld != pictures_.end()) {
        std::rotate(pictures_.begin(), unheld, unheld + 1);
        return {pictures_.front(), unheld == pictures_.begin()};
    }

    const auto fresh = std::make_shared<Picture>(size_);
    pictures_.insert(pictures_.begin(), fresh);
    if (std::ssize(pictures_) > depth_) pictures_.pop_back();
    return {fresh};
}

}  // namespace pavo
