#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/linux/video/frame_encoder.h"
#include "platform/serial_queue.h"

namespace pavo {

/// Keeps the encoder of a session that has ended for a few seconds, and gives it to the next
/// session with the same settings: that of a tablet which comes back to the same display. The
/// tablet gets its first picture sooner, and the host is spared opening and closing an encoder,
/// which takes x265 a while. Encoders are closed on a thread of the shelf's own, so that nobody
/// waits for it. Thread-safe.
class EncoderShelf {
public:
    /// How long an encoder waits to be taken again: as long as a lost tablet's display is held.
    static constexpr Duration shelfLife = 6s;

    /// What the library was opened with; the data rate is applied frame by frame, and is not.
    struct Key {
        VideoCodec codec = VideoCodec::h264;
        Size size;
        int expectedFps = 0;

        explicit Key(const CompressionSettings& settings);
        bool operator==(const Key&) const = default;
    };

    /// The encoder, if it was last used with these settings, or else a new one. Throws
    /// `CompressionError`.
    std::unique_ptr<FrameEncoder> take(const CompressionSettings& settings);

    /// Keeps `encoder` in place of any other, for `shelfLife`.
    void put(const CompressionSettings& settings, std::unique_ptr<FrameEncoder> encoder);

private:
    struct Kept {
        Key key;
        std::unique_ptr<FrameEncoder> encoder;
        std::uint64_t number = 0;
    };

    /// Has the encoder freed and its memory given back, later and on the shelf's thread.
    void discard(std::optional<Kept> kept);
    void expire(std::uint64_t number);

    std::mutex mutex_;
    std::optional<Kept> kept_;
    std::uint64_t lastNumber_ = 0;
    Handle expiry_;
    SerialQueue queue_{"app.pavoline.video.shelf"};
};

}  // namespace pavo
