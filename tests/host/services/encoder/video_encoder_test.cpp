#include "host/services/encoder/video_encoder.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <gmock/gmock.h>

#include "platform/domain_error.h"
#include "tests/support/fake_compression.h"
#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

constexpr Size size{64, 48};

struct VideoEncoderTest : testing::Test, PavoVideoEncoderDelegate {
    VideoEncoderTest() { encoder.setDelegate(this); }
    void TearDown() override { encoder.invalidate(); }

    void videoEncoderDidEncode(PavoPacket packet) override {
        packets.lock()->push_back(std::move(packet));
    }
    void videoEncoderNeedsFrame() override { ++framesAskedFor; }
    void videoEncoderPauses(Instant until) override { pauses.lock()->push_back(until); }

    /// At one frame a second, a picture is too old for compressing only after most of a second,
    /// which no picture here waits on even the busiest machine.
    void configure(int fps = 1) { encoder.configure(size.width, size.height, fps, false, 38); }

    /// The result expires when the encoder lets go of the picture.
    std::weak_ptr<const Picture> submit(Size pictureSize = size, Seconds time = {},
                                        bool forceKeyframe = false) {
        const auto picture = std::make_shared<Picture>(pictureSize);
        encoder.encode(picture, time, forceKeyframe);
        return picture;
    }

    template <class... Arguments>
    void encode(Arguments... arguments) {
        const auto picture = submit(arguments...);
        ASSERT_TRUE(eventually([&] { return picture.expired(); }));
    }

    /// Ends the session, which waits for all that is under way.
    std::vector<PavoPacket> allPackets() {
        encoder.invalidate();
        return packets.copy();
    }

    std::vector<bool> keyframeFlags() {
        std::vector<bool> flags;
        for (const auto& packet : allPackets())
            flags.push_back(packet.has(PavoPacketFlags::keyframe));
        return flags;
    }

    FakeCompression compression;
    Guarded<std::vector<PavoPacket>> packets;
    Guarded<std::vector<Instant>> pauses;
    std::atomic<int> framesAskedFor = 0;
    PavoVideoEncoder encoder{compression};
};

TEST_F(VideoEncoderTest, PutsParameterSetsBeforeKeyframesOnlyAndStampsWholeMilliseconds) {
    configure();
    for (const double time : {1.2345, -1.0, std::nan("")}) encode(size, Seconds(time));

    const PavoPacket keyframe{
        .type = PavoPacketType::video,
        .flags = PavoPacketFlags::keyframe,
        .timestamp = 1234,
        .payload = {0, 0, 0, 2, 0xA1, 0xA2, 0, 0, 0, 1, 0xB1, 0, 0, 0, 3, 0xCC, 0xCC, 0xCC}};
    const PavoPacket other{.type = PavoPacketType::video,
                           .payload = {0, 0, 0, 3, 0xCC, 0xCC, 0xCC}};
    EXPECT_THAT(allPackets(), ElementsAre(keyframe, other, other));
}

TEST_F(VideoEncoderTest, DerivesTheSessionsLimitsAndRetunesItWithoutReplacingIt) {
    const LogRecorder log;
    encoder.updateBitrate(20);
    EXPECT_EQ(encoder.bitrateMbps(), 20);

    encoder.configure(640, 480, 120, true, 38);
    const CompressionSettings settings = compression.sessions().at(0);
    EXPECT_EQ(settings.codec, VideoCodec::hevc);
    EXPECT_EQ(settings.rate, (DataRate{39'845'888, 3'112'960, 500ms}));
    EXPECT_EQ(settings.maxKeyframeInterval, 3600);
    EXPECT_EQ(settings.maxKeyframeIntervalDuration, 30s);

    for (const int mbps : {38, 10, 10}) encoder.updateBitrate(mbps);
    encoder.invalidate();
    ASSERT_EQ(compression.sessions().size(), 1U);
    EXPECT_EQ(compression.sessions()[0].rate, (DataRate{10'485'760, 819'200, 500ms}));
    EXPECT_EQ(log.count("Dynamically updated bitrate"), 1);
}

TEST_F(VideoEncoderTest, AFailedConfigurationThrowsAndLeavesNoSession) {
    configure();
    compression.behaviour.lock()->creationStatus = -7;
    try {
        configure();
        ADD_FAILURE();
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain, "PavoVideoEncoder");
        EXPECT_EQ(error.code, -7);
        EXPECT_STREQ(error.what(), "VTCompressionSessionCreate failed: -7");
    }
    EXPECT_FALSE(compression.hasSession());
}

TEST_F(VideoEncoderTest, DropsAndCountsAFifthFrameAndAnswersQuestionsMeanwhile) {
    configure();
    compression.stall();
    std::vector<std::weak_ptr<const Picture>> pictures;
    for (int i = 0; i < 5; ++i) pictures.push_back(submit());
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 1);
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);
    EXPECT_EQ((Size{encoder.width(), encoder.height()}), size);
    compression.resume();
    ASSERT_TRUE(eventually(
        [&] { return std::ranges::all_of(pictures, &std::weak_ptr<const Picture>::expired); }));
    EXPECT_EQ(allPackets().size(), 4U);
}

TEST_F(VideoEncoderTest, ASessionLikeTheLastBeginsOnlyOnceTheLastHasEnded) {
    configure();
    configure();
    encoder.configure(size.width, size.height, 120, false, 38);
    // So the library of the first can go on in the second, while the third opens one of its own.
    EXPECT_THAT(compression.liveAtCreation(), ElementsAre(0, 0, 1));
}

TEST_F(VideoEncoderTest, OpensTheNextSessionWithoutWaitingForTheFrameUnderWay) {
    configure();
    compression.stall();
    const auto underWay = submit();
    // Else the new configuration could come first, and leave this picture as a queued one.
    ASSERT_TRUE(eventually([&] { return compression.frameCount() == 1; }));
    const auto queued = submit();
    std::atomic<bool> isConfigured = false;
    std::jthread caller([&] {
        encoder.configure(size.width, size.height, 120, false, 38);
        isConfigured = true;
    });
    EXPECT_TRUE(eventually([&] { return isConfigured.load(); }));
    compression.resume();

    // The picture that was queued is for the session that ended, and is dropped without counting.
    ASSERT_TRUE(eventually([&] { return underWay.expired() && queued.expired(); }));
    caller.join();
    EXPECT_EQ(allPackets().size(), 1U);
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);
    EXPECT_EQ(compression.sessions().size(), 2U);
}

TEST_F(VideoEncoderTest, FramesThatComeToNothingFreeTheirSlotsAndKeepAKeyframeRequest) {
    const auto encodeMany = [&](Size pictureSize) {
        for (int i = 0; i < 5; ++i) encode(pictureSize);
    };
    encodeMany(size);
    configure();
    encode();
    encoder.requestKeyframe();
    encodeMany({32, 48});
    compression.behaviour.lock()->failsFrames = true;
    encodeMany(size);
    compression.behaviour.lock()->failsFrames = false;
    encode();
    encode();
    encode(size, Seconds(), true);

    EXPECT_THAT(keyframeFlags(), ElementsAre(true, true, false, true));
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);
}

TEST_F(VideoEncoderTest, AsksForTheKeyframesPictureAndForOneAfterIt) {
    configure();
    encoder.requestKeyframe();
    EXPECT_TRUE(eventually([&] { return framesAskedFor == 2; }));
}

TEST_F(VideoEncoderTest, AsksForAnotherPictureWhenOneFailsSoAStillScreenIsNotLeftStale) {
    configure();
    encode();
    compression.behaviour.lock()->failsFrames = true;
    encode(size, 1s);
    ASSERT_TRUE(eventually([&] { return framesAskedFor == 1; }));

    compression.behaviour.lock()->failsFrames = false;
    encode(size, 2s);
    EXPECT_FALSE(eventually([&] { return framesAskedFor > 1; }, 200ms));
    EXPECT_EQ(allPackets().size(), 2U);
}

TEST_F(VideoEncoderTest, AsksForThePictureAgainOnlyWhileItIsCoarse) {
    configure();
    compression.behaviour.lock()->isCoarse = true;
    encode();
    ASSERT_TRUE(eventually([&] { return framesAskedFor == 1; }));

    compression.behaviour.lock()->isCoarse = false;
    encode();
    EXPECT_FALSE(eventually([&] { return framesAskedFor > 1; }, 200ms));
}

TEST_F(VideoEncoderTest, LetsGoOfAPictureAsItsFrameIsOutAndPausesCaptureAfterAnOverrun) {
    configure();
    encode();
    EXPECT_TRUE(pauses.copy().empty());

    compression.behaviour.lock()->overrun = 1h;
    const Instant before = std::chrono::steady_clock::now();
    encode(size, 1s);
    ASSERT_TRUE(eventually([&] { return pauses.copy().size() == 1; }));
    EXPECT_GE(pauses.copy()[0], before + 1h);

    // A picture that capture readied meanwhile waits. The next session has it let go of, and asks
    // for a fresh one, as the screen may have changed.
    const auto early = submit(size, 2s);
    EXPECT_FALSE(eventually([&] { return early.expired(); }, 100ms));
    configure();
    EXPECT_TRUE(eventually([&] { return early.expired() && framesAskedFor == 1; }));
    EXPECT_EQ(packets.copy().size(), 2);
}

TEST_F(VideoEncoderTest, AsksForAFreshPictureWhenAnOverrunEnds) {
    configure();
    // Long enough that the second picture, posted right after the first, comes within the pause
    // even on a busy machine.
    compression.behaviour.lock()->overrun = 500ms;
    const auto picture = submit();
    const auto early = submit(size, 1s);
    ASSERT_TRUE(eventually([&] { return framesAskedFor == 1; }));
    EXPECT_TRUE(picture.expired());
    EXPECT_TRUE(early.expired());
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);
    EXPECT_EQ(allPackets().size(), 1);
}

TEST_F(VideoEncoderTest, LetsGoOfAPictureThatWaitedTooLongAndAsksForAFreshOne) {
    configure(60);
    compression.stall();
    const auto underWay = submit();
    ASSERT_TRUE(eventually([&] { return compression.frameCount() == 1; }));
    const Instant handedIn = std::chrono::steady_clock::now();
    const auto stale = submit(size, 1s, /*forceKeyframe=*/true);
    // Three quarters of a frame interval at 60 frames a second, and some.
    ASSERT_TRUE(eventually([&] { return std::chrono::steady_clock::now() - handedIn > 13ms; }));
    compression.resume();

    // It ends with no frame, and as if by a pause, so that capture counts no compressing time.
    ASSERT_TRUE(eventually([&] { return stale.expired() && framesAskedFor == 1; }));
    ASSERT_EQ(pauses.copy().size(), 1U);
    EXPECT_GE(pauses.copy()[0], handedIn + 13ms);
    EXPECT_EQ(encoder.takeDroppedFrameCount(), 0);

    // The fresh picture, handed in to an idle encoder, is compressed, and keeps the keyframe.
    encode(size, 2s);
    EXPECT_THAT(keyframeFlags(), ElementsAre(true, true));
}

}  // namespace
}  // namespace pavo::test
