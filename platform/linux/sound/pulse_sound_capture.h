#pragma once

#include "platform/sound_capture.h"

namespace pavo {

/// Records the monitor of the default sink from PulseAudio, or from PipeWire in its place. It never
/// starts a sound server, and while there is none it looks for one every second.
class PulseSoundCapture final : public SoundCapture {
public:
    Handle listen(int sampleRate, int channelCount, Listener listener) override;
};

}  // namespace pavo
