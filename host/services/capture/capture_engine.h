#pragma once

#include <atomic>
#include <exception>
#include <memory>

#include "platform/screen_capture.h"
#include "platform/serial_queue.h"
#include "platform/sound_capture.h"

namespace pavo {

struct VideoFrame {
    /// Never null. The next frame is captured only when every copy of this pointer is gone, so
    /// whoever is slow gets the newest picture and never a queue of old ones. To drop a frame, do
    /// nothing with it.
    SharedPicture picture;

    /// On the steady clock.
    Seconds presentationTime{};
};

class PavoCaptureEngineDelegate {
public:
    virtual ~PavoCaptureEngineDelegate() = default;

    /// On the capture queue.
    virtual void captureEngineDidOutputVideo(const VideoFrame& frame) = 0;

    /// On the audio thread, from where the engine must not be started, changed or stopped.
    virtual void captureEngineDidOutputAudio(const AudioBuffer& buffer) = 0;

    /// The stream ended by itself. On the capture queue.
    virtual void captureEngineDidStop(const std::exception& error) = 0;
};

/// Captures one display and the system's sound. A frame comes at once after a start or a change of
/// the stream, and then whenever the display changes, at most `fps` times a second; a still screen
/// gives none. Thread-safe.
class PavoCaptureEngine {
public:
    PavoCaptureEngine(ScreenCapture& screen, SoundCapture& sound);
    ~PavoCaptureEngine();

    void setDelegate(PavoCaptureEngineDelegate* delegate) { delegate_ = delegate; }

    /// Replaces the running stream. Throws when the display cannot be captured; without a sound
    /// server the stream is video only until one appears.
    void start(DisplayId display, int width, int height, int fps, bool isUsbTransport);

    /// Waits for a delegate call that is under way, but not for a frame to be let go of. No call
    /// follows.
    void stop();

    /// Both do nothing while idle. When they throw, the stream goes on as it was.
    void switchDisplay(DisplayId display);
    void updateStreamConfiguration(int width, int height, int fps, bool isUsbTransport);

    /// Has a frame delivered even if the display has not changed. Never waits.
    void refresh();

    /// Captures no frame before `until`, for an encoder that waits out its data rate. Never waits.
    void holdUntil(Instant until);

    bool isCapturing() const { return isCapturing_; }
    int currentFps() const { return currentFps_; }

private:
    struct Stream;

    std::unique_ptr<ScreenSource> openSource(const ScreenSourceSettings& settings);
    void replaceSource(const ScreenSourceSettings& settings);
    Handle listenToSound();
    void noteChange();
    void captureFrame();
    bool updatePicture();

    ScreenCapture& screen_;
    SoundCapture& sound_;
    std::atomic<PavoCaptureEngineDelegate*> delegate_ = nullptr;
    std::atomic<bool> isCapturing_ = false;
    std::atomic<int> currentFps_ = 60;
    std::atomic<bool> isChangeQueued_ = false;
    std::unique_ptr<Stream> stream_;  // Belongs to the queue.
    SerialQueue captureQueue_{"app.pavoline.capture"};
};

}  // namespace pavo
