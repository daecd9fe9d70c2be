// From a window on the virtual display to a decoded picture, through the real capture and encoders.

#include <filesystem>

#include <gmock/gmock.h>

#include "host/services/capture/capture_engine.h"
#include "host/services/encoder/video_encoder.h"
#include "platform/linux/capture/x11_screen_capture.h"
#include "platform/linux/sound/pulse_sound_capture.h"
#include "platform/linux/video/software_compression.h"
#include "tests/support/both_codecs.h"
#include "tests/support/canvas_window.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/text_page.h"
#include "tests/support/video_decoder.h"

namespace pavo::test {
namespace {

constexpr Size fullSize{1200, 800};

struct MediaPathTest : testing::TestWithParam<VideoCodec>,
                       PavoCaptureEngineDelegate,
                       PavoVideoEncoderDelegate {
    MediaPathTest() {
        engine.setDelegate(this);
        encoder.setDelegate(this);
    }
    void TearDown() override { stop(); }

    void captureEngineDidOutputVideo(const VideoFrame& frame) override {
        encoder.encode(frame.picture, frame.presentationTime, false);
    }
    void captureEngineDidOutputAudio(const AudioBuffer&) override {}
    void captureEngineDidStop(const std::exception& error) override { FAIL() << error.what(); }
    void videoEncoderNeedsFrame() override { engine.refresh(); }
    void videoEncoderPauses(Instant until) override { engine.holdUntil(until); }
    void videoEncoderDidEncode(PavoPacket packet) override {
        const auto picture = decoder.decode(packet.payload);
        EXPECT_TRUE(picture);
        lastPicture.exchange(picture);
        keyframeCount += packet.has(PavoPacketFlags::keyframe);
        ++packetCount;
    }

    void configure(Size size, int mbps = 32) {
        encoder.configure(size.width, size.height, 60, GetParam() == VideoCodec::hevc, mbps);
    }

    void start(Size size, int mbps = 32) {
        configure(size, mbps);
        engine.start(display->id(), size.width, size.height, 60, false);
    }

    void stop() {
        engine.stop();
        encoder.invalidate();
    }

    bool shows(const std::function<bool(const DecodedPicture&)>& isRight) {
        return eventually([&] {
            const auto picture = lastPicture.copy();
            return picture && isRight(*picture);
        });
    }

    bool goesQuiet() {
        return eventually([&] {
            const int count = packetCount;
            return !eventually([&] { return packetCount != count; }, 1s);
        });
    }

    X11Displays displays;
    std::unique_ptr<VirtualDisplay> display =
        displays.createVirtualDisplay("Tablet", {{{600, 400}, 60}});
    CanvasWindow canvas{displays.area(display->id()).value()};
    FakePermissions permissions;
    X11ScreenCapture screen{displays, permissions};
    PulseSoundCapture sound;
    SoftwareCompression compression;
    VideoDecoder decoder{GetParam()};
    Guarded<std::optional<DecodedPicture>> lastPicture;
    std::atomic<int> packetCount = 0;
    std::atomic<int> keyframeCount = 0;
    PavoCaptureEngine engine{screen, sound};
    PavoVideoEncoder encoder{compression};
};

TEST_P(MediaPathTest, ColoursArriveWithinFourLevelsAtEachStreamSize) {
    const std::vector<Rgb> bars{{255, 0, 0},     {0, 255, 0}, {0, 0, 255},    {255, 255, 0},
                                {255, 255, 255}, {0, 0, 0},   {200, 120, 40}, {30, 90, 160}};
    const int count = static_cast<int>(bars.size());
    const int barWidth = fullSize.width / count;
    start(fullSize);
    for (int i = 0; i < count; ++i) canvas.fill(bars[i], {i * barWidth, 0, barWidth, 800});

    for (const Size size : {fullSize, {640, 426}, {1600, 1066}}) {
        configure(size);
        engine.updateStreamConfiguration(size.width, size.height, 60, false);
        EXPECT_TRUE(shows([&](const DecodedPicture& picture) {
            if (picture.size() != size) return false;
            for (int i = 0; i < count; ++i) {
                const Rgb seen = picture.rgb((2 * i + 1) * size.width / (2 * count), 200);
                if (seen.distanceTo(bars[i]) > 4) return false;
            }
            return true;
        })) << size.width;
    }
}

TEST_P(MediaPathTest, TextSharpensAfterMotionThenTheStreamRestsButStillAnswersWithAKeyframe) {
    const Picture last = TextPage(fullSize).picture(30 * 101);
    const auto isSharp = [&](const DecodedPicture& picture) {
        return picture.lumaPsnr(last) >= 38;
    };
    start(fullSize, 8);
    for (int step = 1; step <= 30; ++step) canvas.showText(step * 101);
    EXPECT_TRUE(shows(isSharp));
    EXPECT_TRUE(goesQuiet());
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);

    const int keyframes = keyframeCount;
    encoder.requestKeyframe();
    ASSERT_TRUE(eventually([&] { return keyframeCount > keyframes; }));
    EXPECT_TRUE(shows(isSharp));
    EXPECT_TRUE(goesQuiet());
}

TEST_P(MediaPathTest, StreamsLeaveNoThreadsOrDescriptorsBehind) {
    const auto resources = [] {
        const auto entries = [](const char* folder) {
            return std::distance(std::filesystem::directory_iterator(folder), {});
        };
        return entries("/proc/self/task") + entries("/proc/self/fd");
    };
    const auto streamOnce = [&] {
        const int count = packetCount;
        start({320, 320});
        EXPECT_TRUE(eventually([&] { return packetCount > count; }));
        stop();
    };
    streamOnce();
    const auto afterTheFirst = resources();
    for (int i = 0; i < 10; ++i) streamOnce();
    EXPECT_TRUE(eventually([&] { return resources() <= afterTheFirst; }));
}

INSTANTIATE_TEST_SUITE_P(Codecs, MediaPathTest, bothCodecs(), codecName);

}  // namespace
}  // namespace pavo::test
