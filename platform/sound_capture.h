#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/handle.h"

namespace pavo {

/// How samples lie in memory. They are in the machine's byte order.
struct AudioFormat {
    int channelCount = 0;
    int bitsPerChannel = 0;
    bool isFloat = false;
    bool isInterleaved = true;
};

/// A stretch of sound, valid for the call that hands it over.
struct AudioBuffer {
    AudioFormat format;

    /// One in all when the channels are interleaved, else one for each.
    std::vector<ByteView> planes;
};

/// The sound that the system plays, on whichever output is the default at the moment.
class SoundCapture {
public:
    /// Called on a thread of the capture's own, one call at a time.
    struct Listener {
        /// About 10 ms each.
        std::function<void(const AudioBuffer&)> onBuffer;

        /// Each once per change: the sound server may come and go at any time.
        std::function<void()> onAvailable;
        std::function<void(const std::string& reason)> onUnavailable;
    };

    virtual ~SoundCapture() = default;

    /// Does not wait for the sound server. Dropping the handle waits for a call that is under way,
    /// and none follows.
    virtual Handle listen(int sampleRate, int channelCount, Listener listener) = 0;
};

}  // namespace pavo
