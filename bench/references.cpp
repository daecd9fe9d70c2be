#include "bench/references.h"

#include <fmt/core.h>

#include "bench/scene.h"
#include "bench/session.h"
#include "host/services/encoder/compression_settings.h"
#include "platform/linux/capture/screen_grabber.h"
#include "platform/linux/video/encoder_options.h"
#include "platform/linux/video/software_compression.h"
#include "shared/settings/stream_quality.h"

namespace pavo::bench {
namespace {

/// With the bitrate that the host climbs to on a clear link.
CompressionSettings settingsFor(VideoCodec codec, PavoTransportType transport) {
    const bool isUsb = transport == PavoTransportType::usb;
    return compressionSettings(codec, stage.size(), isUsb ? usbFps : wifiFps,
                               maxMbps(StreamQuality::automatic, transport, isUsb));
}

class BareLoop {
public:
    explicit BareLoop(const CompressionSettings& settings)
        : session_(SoftwareCompression().createSession(settings)) {}

    /// Grabs the stage and compresses it, and tells how long its frame took from the grab.
    /// Nothing comes back when the picture could not be compressed.
    std::optional<Milliseconds> takeFrame() {
        const Seconds begin = now().time_since_epoch();
        if (!grabber_.grab(grabber_.allRows())) throw std::runtime_error("cannot grab the stage");
        convertToPicture(grabber_.pixels(), grabber_.allRows(), picture_);
        return pass(session_->compress(picture_, begin, false));
    }

    /// The frame of a change is the one that shows it, so it has to come out.
    Milliseconds takeChange() {
        const auto age = takeFrame();
        if (!age) throw std::runtime_error("a change could not be compressed");
        return *age;
    }

    /// Leaves the encoder as the host's is before a single change: sharp, and at rest.
    void settle() {
        while (isCoarse_) takeFrame();
        std::this_thread::sleep_for(pauseBeforeChange);
    }

private:
    std::optional<Milliseconds> pass(const std::optional<CompressedFrame>& frame) {
        if (!frame) return std::nullopt;
        isCoarse_ = frame->isCoarse;
        return now().time_since_epoch() - frame->presentationTime;
    }

    const XConnection x_;
    ScreenGrabber grabber_{x_, stage};
    Picture picture_{stage.size()};
    std::unique_ptr<CompressionSession> session_;
    bool isCoarse_ = true;
};

BareMotion measureBareMotion(const CompressionSettings& settings, Scene scene,
                             const Effort& effort) {
    Page page;
    BareLoop loop(settings);
    const Animation animation(page, scene, settings.expectedFps);
    for (const Instant warm = now() + effort.warmUp; now() < warm;) loop.takeFrame();

    BareMotion motion;
    int frames = 0;
    const Instant begin = now();
    for (; now() < begin + effort.motion; ++frames) {
        if (const auto age = loop.takeFrame()) motion.frameTimes.add(*age);
    }
    motion.fps = frames / Period{begin, now()}.seconds();
    return motion;
}

Samples measureBareChanges(const CompressionSettings& settings, const Effort& effort) {
    Page page;
    BareLoop loop(settings);
    Samples times;
    for (int change = 0; change < effort.singleChanges; ++change) {
        loop.settle();
        page.nudge();
        times.add(loop.takeChange());
    }
    return times;
}

/// x265 gives each picture's frame back from the call that takes it only with one frame thread.
/// ffmpeg's libx265 sets a thread count of its own after the tune, and would run three.
constexpr int zeroDelayFrameThreads = 1;
constexpr int heldFrameThreads = 3;

/// The host chooses each frame's quantiser itself, and gives the library one only to begin with.
/// ffmpeg keeps to the same data rate by the library's own rate control instead.
bool isOwnedByHost(const std::string& parameter) {
    return parameter == "qp" || parameter == "frame-threads";
}

/// It writes one line to `listing` for each frame, and keeps none of the video.
std::string ffmpegCommand(const CompressionSettings& settings, const std::string& listing,
                          int frameThreads = zeroDelayFrameThreads) {
    const bool isHevc = settings.codec == VideoCodec::hevc;
    const EncoderOptions options = encoderOptions(settings);
    std::string parameters = isHevc ? "log-level=error" : "log=0";
    for (const auto& [name, value] : options.parameters) {
        if (!isOwnedByHost(name)) parameters += ':' + name + '=' + value;
    }
    if (isHevc) parameters += fmt::format(":frame-threads={}", frameThreads);
    const DataRate& rate = settings.rate;
    const std::int64_t limitBits = rate.limitBytes * 8;
    return fmt::format(
        "ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -framerate {0} -video_size "
        "{1}x{2} -i $DISPLAY+{3},{4} -vf scale=out_color_matrix=bt709,format=yuv420p -fps_mode "
        "passthrough -c:v lib{5} -preset {6} -tune {7} -profile:v {8} -b:v {9} -maxrate {10} "
        "-bufsize {11} -{5}-params {12} -flush_packets 1 -f framecrc {13}",
        settings.expectedFps, stage.width, stage.height, stage.x, stage.y, isHevc ? "x265" : "x264",
        options.preset, options.tune, options.profile, rate.averageBitsPerSecond,
        static_cast<std::int64_t>(static_cast<double>(limitBits) / rate.limitWindow.count()),
        limitBits, parameters, listing);
}

FfmpegMotion measureFfmpeg(const CompressionSettings& settings, Scene scene, double drawingLoad,
                           const Effort& effort, int frameThreads = zeroDelayFrameThreads) {
    const test::TemporaryFolder folder;
    const auto listing = folder.path() / "frames";
    const auto lineCount = [&] { return std::ranges::count(test::readFile(listing), '\n'); };

    Page page;
    const Animation animation(page, scene, settings.expectedFps);
    const test::BackgroundProcess ffmpeg(ffmpegCommand(settings, listing, frameThreads));
    await("ffmpeg's first frame", [&] { return lineCount() > 0; });
    std::this_thread::sleep_for(effort.warmUp);

    const CpuMeter cpu(ffmpeg.pid(), drawingLoad);
    const auto linesBefore = lineCount();
    const Instant begin = now();
    std::this_thread::sleep_for(effort.motion);
    await("another frame of ffmpeg's", [&] { return lineCount() > linesBefore; });
    const auto frames = static_cast<double>(lineCount() - linesBefore);
    const Period period{begin, now()};
    return {frames / period.seconds(), cpu.used() / frames};
}

/// Without a host there is no virtual display, so the screen is widened to take in the stage.
Handle widenScreen() {
    test::mustRun(fmt::format("xrandr --fb {}x{}", stage.maxX(), stage.maxY()));
    return Handle([] { test::shell("xrandr --output DUMMY0 --preferred"); });
}

}  // namespace

ReferenceMotion combined(const std::vector<ReferenceMotion>& rounds) {
    std::vector<double> bareRates, ffmpegRates;
    std::vector<Milliseconds> ffmpegCpu;
    ReferenceMotion motion;
    for (const auto& [bare, ffmpeg] : rounds) {
        bareRates.push_back(bare.fps);
        motion.bare.frameTimes.add(bare.frameTimes);
        ffmpegRates.push_back(ffmpeg.fps);
        ffmpegCpu.push_back(ffmpeg.cpuPerFrame);
    }
    motion.bare.fps = medianOf(bareRates);
    motion.ffmpeg = {medianOf(ffmpegRates), medianOf(ffmpegCpu)};
    return motion;
}

void measureDrawingLoads(References& references, const Effort& effort) {
    const Handle screen = widenScreen();
    references.drawingLoad = measureDrawingLoad(Scene::scrollingText, effort.motion / 3);
    references.fullMotionDrawingLoad = measureDrawingLoad(Scene::fullMotion, effort.motion / 3);
}

ReferenceMotion measureReferenceMotion(VideoCodec codec, PavoTransportType transport, Scene scene,
                                       double drawingLoad, const Effort& effort) {
    const Handle screen = widenScreen();
    const auto settings = settingsFor(codec, transport);
    return {measureBareMotion(settings, scene, effort),
            measureFfmpeg(settings, scene, drawingLoad, effort)};
}

Samples measureBareChanges(VideoCodec codec, const Effort& effort) {
    const Handle screen = widenScreen();
    return measureBareChanges(settingsFor(codec, PavoTransportType::wifi), effort);
}

FfmpegMotion measureHeldFullMotion(double drawingLoad, const Effort& effort) {
    const Handle screen = widenScreen();
    return measureFfmpeg(settingsFor(VideoCodec::hevc, PavoTransportType::wifi), Scene::fullMotion,
                         drawingLoad, effort, heldFrameThreads);
}

std::string ffmpegReference(VideoCodec codec) {
    return ffmpegCommand(settingsFor(codec, PavoTransportType::wifi), "-");
}

}  // namespace pavo::bench
