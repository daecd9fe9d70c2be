#include "platform/linux/video/encoder_shelf.h"

#include <malloc.h>

namespace pavo {

EncoderShelf::Key::Key(const CompressionSettings& settings)
    : codec(settings.codec), size(settings.size), expectedFps(settings.expectedFps) {}

std::unique_ptr<FrameEncoder> EncoderShelf::take(const CompressionSettings& settings) {
    std::optional<Kept> kept;
    {
        const std::scoped_lock lock(mutex_);
        kept = std::exchange(kept_, std::nullopt);
    }
    if (kept && kept->key == Key(settings)) return std::move(kept->encoder);

    discard(std::move(kept));
    return settings.codec == VideoCodec::hevc ? openX265(settings) : openX264(settings);
}

void EncoderShelf::put(const CompressionSettings& settings, std::unique_ptr<FrameEncoder> encoder) {
    std::optional<Kept> previous;
    {
        const std::scoped_lock lock(mutex_);
        const std::uint64_t number = ++lastNumber_;
        previous = std::exchange(kept_, Kept{Key(settings), std::move(encoder), number});
        expiry_ = queue_.after(shelfLife, [this, number] { expire(number); });
    }
    discard(std::move(previous));
}

void EncoderShelf::expire(std::uint64_t number) {
    std::optional<Kept> kept;
    {
        const std::scoped_lock lock(mutex_);
        // A timer that has been replaced may still have begun to run.
        if (!kept_ || kept_->number != number) return;
        kept = std::exchange(kept_, std::nullopt);
    }
    discard(std::move(kept));
}

/// x265 closes an encoder only after one last keyframe, and then frees a hundred megabytes.
void EncoderShelf::discard(std::optional<Kept> kept) {
    if (!kept) return;
    const auto encoder = std::make_shared<std::unique_ptr<FrameEncoder>>(std::move(kept->encoder));
    queue_.post([encoder] {
        encoder->reset();
        // The allocator would otherwise keep the encoder's memory for as long as the host runs.
        malloc_trim(0);
    });
}

}  // namespace pavo
