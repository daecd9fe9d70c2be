#include "platform/linux/capture/picture_pool.h"

#include <algorithm>

namespace pavo {

PicturePool::Taken PicturePool::take() {
    const auto unheld = std::ranges::find_if(
        slots_, [](const auto& slot) { return !slot->isOut.load(std::memory_order_acquire); });
    const bool isLatest = unheld == slots_.begin() && unheld != slots_.end();
    if (unheld != slots_.end()) {
        std::rotate(slots_.begin(), unheld, unheld + 1);
    } else {
        slots_.insert(slots_.begin(), std::make_shared<Slot>(size_));
        if (std::ssize(slots_) > depth_) slots_.pop_back();
    }

    // The slot outlives the pool while its picture is out.
    const std::shared_ptr<Slot>& slot = slots_.front();
    slot->isOut.store(true, std::memory_order_relaxed);
    const auto letGo = [slot](Picture*) { slot->isOut.store(false, std::memory_order_release); };
    return {std::shared_ptr<Picture>(&slot->picture, letGo), isLatest};
}

}  // namespace pavo
