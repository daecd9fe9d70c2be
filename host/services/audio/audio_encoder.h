#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/guarded.h"
#include "platform/sound_capture.h"

namespace pavo {

/// Turns captured sound into the payloads of audio packets, and reports on their sending.
/// Thread-safe.
class PavoAudioEncoder {
public:
    explicit PavoAudioEncoder(const Clock& clock) : clock_(clock) {}

    /// Interleaved stereo, signed 16-bit little-endian. Takes floats, and interleaved 16-bit
    /// integers; gives nothing for another format or an empty buffer.
    static std::optional<Bytes> convertSampleBuffer(const AudioBuffer& buffer);

    /// Counts one attempt to send, and logs a summary at most every five seconds.
    void recordTransmit(std::size_t byteCount, bool sent, std::string_view transportName,
                        std::int64_t pendingBytes);

private:
    struct Diagnostics {
        std::optional<Instant> lastCaptureTime;
        std::optional<Instant> lastReportTime;
        Duration maximumCaptureGap{};
        std::uint64_t sentFrames = 0;
        std::uint64_t droppedPackets = 0;
    };

    const Clock& clock_;
    Guarded<Diagnostics> diagnostics_;
};

}  // namespace pavo
