#pragma once

#include <optional>
#include <vector>

#include "platform/guarded.h"
#include "platform/sound_capture.h"

namespace pavo::test {

/// A sound server that plays when the test says so, on the test's thread.
class FakeSoundCapture final : public SoundCapture {
public:
    Handle listen(int /*sampleRate*/, int /*channelCount*/, Listener listener) override {
        if (hasServer) {
            listener.onAvailable();
        } else {
            listener.onUnavailable("no sound server");
        }
        listener_.exchange(std::move(listener));
        return Handle([this] { listener_.exchange(std::nullopt); });
    }

    /// One buffer of interleaved stereo floats, all of them `level`.
    void play(float level = 0.5F, std::size_t frameCount = 480) {
        const std::vector<float> samples(frameCount * 2, level);
        const ByteView bytes(reinterpret_cast<const std::uint8_t*>(samples.data()),
                             samples.size() * sizeof(float));
        const auto listener = listener_.lock();
        if (!*listener || !hasServer) return;
        (*listener)->onBuffer(
            {{.channelCount = 2, .bitsPerChannel = 32, .isFloat = true}, {bytes}});
    }

    bool isListening() const { return listener_.lock()->has_value(); }

    bool hasServer = true;

private:
    Guarded<std::optional<Listener>> listener_;
};

}  // namespace pavo::test
