#pragma once

#include <vector>

#include "host/services/audio/audio_encoder.h"
#include "host/services/capture/capture_engine.h"

namespace pavo::test {

/// Keeps what a capture engine delivers.
class CaptureRecorder : public PavoCaptureEngineDelegate {
public:
    void captureEngineDidOutputVideo(const VideoFrame& frame) override {
        lastPicture.exchange(std::make_shared<Picture>(*frame.picture));
        if (holdsFrames) heldPicture.exchange(frame.picture);
        ++frameCount;
    }

    void captureEngineDidOutputAudio(const AudioBuffer& buffer) override {
        sound.lock()->push_back(PavoAudioEncoder::convertSampleBuffer(buffer).value());
    }

    void captureEngineDidStop(const std::exception& error) override {
        stops.lock()->push_back(error.what());
    }

    std::atomic<int> frameCount = 0;

    /// A copy, which does not hold up the capture.
    Guarded<SharedPicture> lastPicture;

    /// Makes the recorder keep each frame, as a busy encoder does.
    std::atomic<bool> holdsFrames = false;
    Guarded<SharedPicture> heldPicture;

    Guarded<std::vector<Bytes>> sound;
    Guarded<std::vector<std::string>> stops;
};

}  // namespace pavo::test
