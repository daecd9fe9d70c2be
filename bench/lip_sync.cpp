#include "bench/lip_sync.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace pavo::bench {
namespace {

constexpr int sampleRate = 48'000;
constexpr int channelCount = 2;
constexpr std::int64_t samplesPerPicture = sampleRate / videoFps;

/// Three times a second: far enough apart that no flash or click is taken for the next.
constexpr std::int64_t picturesPerFlash = 10;
constexpr Duration flashInterval = Duration(1s) * picturesPerFlash / videoFps;

/// A click of 2 ms in silence.
constexpr std::int64_t clickLength = sampleRate / 500;
constexpr std::int16_t clickLevel = 24'000;

/// The sound goes out in pieces of 10 ms, and the sound server holds 50 ms of it.
constexpr std::int64_t samplesPerWrite = sampleRate / 100;
constexpr std::uint32_t bytesPerSample = channelCount * sizeof(std::int16_t);
constexpr std::uint32_t bytesHeld = sampleRate / 20 * bytesPerSample;

/// The sound server's own reckoning of when it plays a sample may be a little early.
constexpr Duration clickLeeway = 50ms;

constexpr test::Rgb flashColour{255, 255, 255};

using SoundStream = std::unique_ptr<pa_simple, decltype(&pa_simple_free)>;

SoundStream openSoundStream() {
    const pa_sample_spec format{
        .format = PA_SAMPLE_S16LE, .rate = sampleRate, .channels = channelCount};
    const pa_buffer_attr buffering{.maxlength = UINT32_MAX,
                                   .tlength = bytesHeld,
                                   .prebuf = UINT32_MAX,
                                   .minreq = samplesPerWrite * bytesPerSample,
                                   .fragsize = UINT32_MAX};
    int error = 0;
    SoundStream stream(pa_simple_new(nullptr, "Pavoline benchmark", PA_STREAM_PLAYBACK, nullptr,
                                     "A video's sound", &format, nullptr, &buffering, &error),
                       pa_simple_free);
    if (!stream) throw std::runtime_error(std::string("cannot play sound: ") + pa_strerror(error));
    return stream;
}

Duration durationOf(std::int64_t samples) {
    return std::chrono::microseconds(samples * 1'000'000 / sampleRate);
}

struct Flash {
    Period drawing;
    /// When the sound server plays its click, by its own reckoning.
    Instant played;
};

/// Plays the sound, and shows each picture as the sound server plays the sound that goes with it,
/// as a video player keeps time by the sound.
class VideoWithSound {
public:
    explicit VideoWithSound(Page& video)
        : video_(video),
          sound_(openSoundStream()),
          thread_([this](const std::stop_token& token) { play(token); }) {}

    /// Tells when each flash was drawn and its click played.
    std::vector<Flash> stop() {
        thread_ = {};
        if (failure_) throw std::runtime_error(std::string("cannot play sound: ") + *failure_);
        return flashes_;
    }

private:
    void play(const std::stop_token& token) {
        std::vector<std::int16_t> piece(samplesPerWrite * channelCount);
        std::int64_t written = 0;
        std::int64_t picture = 0;
        for (int error = 0; !token.stop_requested();) {
            for (std::int64_t sample = 0; sample < samplesPerWrite; ++sample) {
                const bool isClick =
                    (written + sample) % (samplesPerPicture * picturesPerFlash) < clickLength;
                std::fill_n(piece.begin() + sample * channelCount, channelCount,
                            isClick ? clickLevel : 0);
            }
            if (pa_simple_write(sound_.get(), piece.data(), std::span(piece).size_bytes(), &error) <
                0) {
                failure_ = pa_strerror(error);
                return;
            }
            written += samplesPerWrite;
            const pa_usec_t latency = pa_simple_get_latency(sound_.get(), &error);
            if (latency == static_cast<pa_usec_t>(-1)) {
                failure_ = pa_strerror(error);
                return;
            }
            const Instant lastPlayed = now() + std::chrono::microseconds(latency);
            const auto played = [&](std::int64_t sample) {
                return lastPlayed - durationOf(written - sample);
            };
            for (; played(picture * samplesPerPicture) <= now(); ++picture) {
                show(picture, played(picture * samplesPerPicture));
            }
        }
    }

    void show(std::int64_t picture, Instant played) {
        if (picture % picturesPerFlash == 0) {
            flashes_.push_back({video_.fill(flashColour), played});
        } else {
            video_.sweep();
        }
    }

    Page& video_;
    SoundStream sound_;
    std::vector<Flash> flashes_;
    std::optional<std::string> failure_;
    std::jthread thread_;
};

/// How much longer the flash took than its click, from when each was shown and played to when the
/// tablet had it. A flash that the host never grabbed counts for nothing.
Samples offsetsOf(const std::vector<Flash>& flashes, const Viewer& viewer, Period counted) {
    const auto sights = viewer.sights();
    const auto clicks = viewer.clicks();
    Samples offsets;
    for (const auto& [drawing, played] : flashes) {
        if (!counted.contains(drawing.begin)) continue;
        // Grabbed after it was drawn, or within the same millisecond, and before the next.
        const Period grabbed{drawing.begin - 1ms, drawing.begin + flashInterval};
        const auto flash = std::ranges::find_if(sights, [&](const Viewer::Sight& sight) {
            return sight.isVideoWhite && grabbed.contains(Instant(sight.frame.captured));
        });
        const Period heard{played - clickLeeway, played - clickLeeway + flashInterval};
        const auto click =
            std::ranges::find_if(clicks, [&](Instant click) { return heard.contains(click); });
        if (flash == sights.end() || click == clicks.end()) continue;
        offsets.add((flash->frame.arrival - drawing.end) - (*click - played));
    }
    return offsets;
}

}  // namespace

Samples measureLipSync(Session& session, const Viewer& viewer, const Effort& effort) {
    const Page page;
    Page video(onStage(videoArea));
    session.awaitStillness();
    VideoWithSound playing(video);
    const Period counted = sleepThroughWarmUp(effort.warmUp, effort.lipSync);
    const auto flashes = playing.stop();
    awaitSights(session, viewer);
    return offsetsOf(flashes, viewer, counted);
}

}  // namespace pavo::bench
