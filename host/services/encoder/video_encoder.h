#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/compression.h"
#include "platform/guarded.h"
#include "platform/serial_queue.h"
#include "shared/protocol/packet.h"

namespace pavo {

/// Called on the encoder's queue.
class PavoVideoEncoderDelegate {
public:
    virtual ~PavoVideoEncoderDelegate() = default;

    virtual void videoEncoderDidEncode(PavoPacket packet) = 0;

    /// The encoder has something to send though the screen may be still: a keyframe, the detail
    /// that motion left out, or a frame that failed. Answer with `PavoCaptureEngine::refresh`.
    virtual void videoEncoderNeedsFrame() = 0;

    /// The data rate takes no frame before `until`, which may be sooner than a pause told before:
    /// answer with `PavoCaptureEngine::holdUntil`.
    /// A picture that comes sooner waits, and is let go of for a fresh one when the pause ends.
    /// A pause that ends at once comes with a picture let go of unused.
    virtual void videoEncoderPauses(Instant until) = 0;
};

/// Turns pictures into video packets. Thread-safe; `configure` waits for the library to open, and
/// only `invalidate` waits for the frame that is being compressed.
class PavoVideoEncoder {
public:
    static constexpr int maxInFlightFrames = 4;

    explicit PavoVideoEncoder(Compression& compression) : compression_(compression) {}
    ~PavoVideoEncoder();

    void setDelegate(PavoVideoEncoderDelegate* delegate) { delegate_ = delegate; }

    /// Replaces the session once the frame being compressed is out; pictures handed in before are
    /// dropped without counting. Throws `DomainError`, and is then left without one.
    void configure(int width, int height, int fps, bool useHEVC, int bitrateMbps);
    void invalidate();

    /// Holds `picture` until its frame is out, which is before the next picture goes in. A frame
    /// beyond `maxInFlightFrames` is dropped and counted; one of another size, or without a
    /// session, is just dropped. One that comes while the encoder pauses for the data rate is let
    /// go of when the pause ends, and the delegate is asked for a fresh one; so is one that waits
    /// for the frame before it longer than most of a frame interval.
    void encode(SharedPicture picture, Seconds presentationTime, bool forceKeyframe);

    /// Makes the next frame a keyframe, and asks the delegate for that frame. It asks once more
    /// 0.3 s later, so a caller that ignores refused packets for a while after a request still
    /// meets a refusal to act on when the screen has gone still.
    void requestKeyframe();

    /// In units of 1,048,576 bit/s.
    void updateBitrate(int mbps);

    int takeDroppedFrameCount();

    int width() const { return target_.lock()->size.width; }
    int height() const { return target_.lock()->size.height; }
    int bitrateMbps() const { return target_.lock()->bitrateMbps; }

private:
    /// What a session's library was opened with.
    struct Opened {
        VideoCodec codec = VideoCodec::h264;
        Size size;
        int fps = 0;
        bool operator==(const Opened&) const = default;
    };
    struct Target {
        Size size;
        int bitrateMbps = 38;
        /// Of the session that is open or about to be.
        std::optional<Opened> opened;
    };
    struct Counters {
        int inFlightFrames = 0;
        int droppedByEncoder = 0;
    };

    bool takeSlot();
    void waitOutPause(SharedPicture picture, bool forceKeyframe);
    Duration staleAfter() const;
    void replaceStalePicture(SharedPicture picture, bool forceKeyframe);
    void letGoOfWaiting();
    std::optional<CompressedFrame> compress(const Picture& picture, Seconds presentationTime,
                                            bool forceKeyframe);
    void pass(const CompressedFrame& frame);
    void pauseFor(Duration overrun);
    void deliver(const CompressedFrame& frame);
    void askForFrame();
    Handle askForFrameAfter(Duration delay);
    void replaceSession(const std::function<std::shared_ptr<CompressionSession>()>& open);
    void endSession();
    void leaveQueuedPictures();

    Compression& compression_;
    std::atomic<PavoVideoEncoderDelegate*> delegate_ = nullptr;
    Guarded<Target> target_;
    Guarded<Counters> counters_;
    /// Moves on when the pictures handed in so far are no longer wanted.
    std::atomic<std::uint64_t> generation_ = 0;

    // These belong to the queue.
    std::shared_ptr<CompressionSession> session_;
    bool forceKeyframeNext_ = false;
    std::vector<SharedPicture> waiting_;
    Handle pauseTimer_;
    Handle sharpenTimer_;
    Handle followUpTimer_;
    Handle retryTimer_;
    Instant pauseEnd_{};

    SerialQueue queue_{"app.pavoline.encoder"};
};

}  // namespace pavo
