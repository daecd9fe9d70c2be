#pragma once

#include <memory>

#include <pulse/pulseaudio.h>

#include "platform/sound_capture.h"

namespace pavo {

/// Records floating-point samples from one source, and hands them over in buffers of 10 ms whatever
/// portions the server sends. Lives on the thread of its context.
class PulseRecording {
public:
    /// None of these may destroy the recording.
    struct Listener {
        std::function<void(const AudioBuffer&)> onBuffer;
        std::function<void()> onReady;
        std::function<void()> onFailure;
    };

    PulseRecording(pa_context& context, std::string source, const pa_sample_spec& format,
                   Listener listener);

    /// Also while it is still starting.
    bool isRecording(const std::string& source) const;

private:
    bool connect();
    void followState();
    void read();
    void deliverWholeBuffers();

    const std::string source_;
    const Listener listener_;
    const AudioFormat format_;
    const std::size_t bufferBytes_;
    Bytes pending_;
    const std::unique_ptr<pa_stream, void (*)(pa_stream*)> stream_;
};

}  // namespace pavo
