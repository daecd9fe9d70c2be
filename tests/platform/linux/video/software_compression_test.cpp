/*
 * Feeds pictures to software compression sessions and decodes each frame that comes out, once per
 * codec. send() stamps a picture with the fixture's clock, compresses it and hands the frame to
 * pass(), which records the packet in `sent` and decodes it. The clock then moves on, so no test
 * has to sleep, and bitrates are worked out from the recorded times and payloads. One decoder
 * follows a whole test, even across sessions, so frames must reach it in the order they were made.
 */
#include "platform/linux/video/software_compression.h"

#include <filesystem>
#include <random>

#include <gmock/gmock.h>
#include <sys/resource.h>

#include "host/services/encoder/compression_settings.h"
#include "host/services/encoder/video_packet.h"
#include "tests/support/both_codecs.h"
#include "tests/support/text_page.h"
#include "tests/support/video_decoder.h"

namespace pavo::test {
namespace {

/// A session fed by a clock of the test's own, which waits out each overrun as the encoder does.
struct SoftwareCompressionTest : testing::TestWithParam<VideoCodec> {
    static constexpr int sessionFps = 60;

    struct Sent {
        Seconds time;
        PavoPacket packet;
    };

    void open(Size size, int mbps) {
        open(compressionSettings(GetParam(), size, sessionFps, mbps));
    }

    // The object that makes the session is gone after this statement, but the session lives on. An
    // earlier session is destroyed only once its successor exists.
    void open(const CompressionSettings& settings) {
        session = SoftwareCompression().createSession(settings);
    }

    /// Hands in a picture and passes on its frame, which comes out of the same call, then waits
    /// out its overrun. Tells what came out.
    const PavoPacket& send(const Picture& picture, Seconds interval, bool forceKeyframe = false) {
        const Seconds time = now;
        const auto frame = session->compress(picture, time, forceKeyframe);
        if (!frame) throw std::runtime_error("the frame did not come out");
        EXPECT_EQ(frame->presentationTime, time);
        // An overrun of 40 ms after a 16 ms interval puts the next picture 40 ms later, not 56.
        now += std::max<Seconds>(interval, pass(*frame));
        // Refers into `sent`, so it holds only until the next send() makes the vector grow.
        return sent.back().packet;
    }

    Duration pass(const CompressedFrame& frame) {
        EXPECT_EQ(frame.parameterSets.empty(), !frame.isKeyframe);
        sent.push_back(
            {frame.presentationTime, videoPacket(frame, frame.presentationTime).value()});
        decoded = decoder.decode(sent.back().packet.payload);
        EXPECT_TRUE(decoded);
        isCoarse = frame.isCoarse;
        return frame.overrun;
    }

    /// Jumps about in the page, which motion search cannot follow.
    void sendHeavyMotion(const TextPage& page, double fps, Seconds duration) {
        for (const Seconds end = now + duration; now < end;) {
            send(page.picture(offset += 101), Seconds(1 / fps));
        }
    }

    double mbpsBetween(Seconds from, Seconds to) const {
        double bytes = 0;
        for (const auto& [time, packet] : sent) {
            // The end is left out, so neighbouring spans never count a frame twice. 3,145,728
            // bytes within one second make 24 Mbps, as a megabit is 1,048,576 bits here.
            if (time >= from && time < to) bytes += static_cast<double>(packet.payload.size());
        }
        return bytes * 8 / 1'048'576 / (to - from).count();
    }

    // Only half seconds that begin with a frame need trying: any other span could slide forward to
    // its first frame without losing a byte.
    double peakMbpsSince(Seconds start) const {
        double peak = 0;
        for (const Sent& each : sent) {
            if (each.time >= start)
                peak = std::max(peak, mbpsBetween(each.time, each.time + 500ms));
        }
        return peak;
    }

    std::unique_ptr<CompressionSession> session;
    VideoDecoder decoder{GetParam()};
    Seconds now = 1000s;
    int offset = 0;
    std::vector<Sent> sent;
    std::optional<DecodedPicture> decoded;
    bool isCoarse = false;
};

// The pauses put the frames at 0, 1, 2, 31 and 32 s. The forced keyframe at 2 s starts the count
// anew: at 31 s only 29 s have gone by and none is due, at 32 s the 30 s are full.
TEST_P(SoftwareCompressionTest, MakesKeyframesWhenAskedOrDueThatDecodeAlone) {
    const TextPage page({640, 480});
    open({640, 480}, 32);
    const auto isKeyframe = [&](Seconds pause, bool force) {
        return send(page.picture(offset += 2), pause, force).has(PavoPacketFlags::keyframe);
    };
    EXPECT_TRUE(isKeyframe(1s, false));
    EXPECT_FALSE(isKeyframe(1s, false));
    EXPECT_TRUE(isKeyframe(29s, true));

    // Has seen nothing before, so it can decode only if the keyframe brings its parameter sets
    // along.
    VideoDecoder newcomer(GetParam());
    const auto picture = newcomer.decode(sent.back().packet.payload);
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->lumaPsnr(page.picture(offset)), 38);
    EXPECT_TRUE(picture->isMarkedBt709());
    EXPECT_EQ(newcomer.profile(), GetParam() == VideoCodec::hevc ? "Main" : "High");

    EXPECT_FALSE(isKeyframe(1s, false));
    EXPECT_TRUE(isKeyframe(1s, false));
}

TEST_P(SoftwareCompressionTest, MakesAKeyframeAfterSoManyFramesAndNoneOfItsOwnBefore) {
    const TextPage page({640, 480});
    auto settings = compressionSettings(GetParam(), {640, 480}, sessionFps, 32);
    settings.maxKeyframeInterval = 40;
    open(settings);
    std::vector<int> keyframes;
    for (int frame = 0; frame < 100; ++frame) {
        if (send(page.picture(offset += 2), 16ms).has(PavoPacketFlags::keyframe)) {
            keyframes.push_back(frame);
        }
    }
    EXPECT_THAT(keyframes, testing::ElementsAre(0, 40, 80));
}

TEST_P(SoftwareCompressionTest, GivesEachPicturesFrameBackFromTheCallThatTakesIt) {
    const TextPage page({2388, 1668});
    open({2388, 1668}, 32);
    Picture before = page.picture(offset);
    for (int picture = 0; picture < 12; ++picture) {
        // Far apart, so that the frame of one picture would not pass for the other's.
        Picture shown = page.picture(offset += 397);
        send(shown, 16ms);
        ASSERT_TRUE(decoded);
        // A session that held back one picture would give a frame closer to `before`, and the 3 dB
        // margin would fail.
        EXPECT_GT(decoded->lumaPsnr(shown), decoded->lumaPsnr(before) + 3) << "picture " << picture;
        before = std::move(shown);
    }
}

TEST_P(SoftwareCompressionTest, FollowsTheBitrateAtOnceAndAtAnyFrameRate) {
    const TextPage page({800, 600});
    open({800, 600}, 38);
    // One session goes through all four rates, and at 120 fps it gets twice the pictures it was
    // opened for. At 6 Mbps the mean must lie between 4.8 and 6.6, and no half second may exceed
    // 7.5.
    for (const auto& [mbps, fps] : {std::pair{24, 60}, {6, 60}, {8, 10}, {30, 120}}) {
        SCOPED_TRACE(testing::Message() << mbps << " Mbps at " << fps << " fps");
        session->setRate(dataRate(mbps));
        const Seconds start = now;
        sendHeavyMotion(page, fps, 1500ms);
        const Seconds end = now;
        EXPECT_GT(mbpsBetween(start, end), mbps * 0.8);
        EXPECT_LT(mbpsBetween(start, end), mbps * 1.1);
        EXPECT_LE(peakMbpsSince(start), mbps * 1.25);
    }
}

TEST_P(SoftwareCompressionTest, KeepsAFrameSmallWhenCheapMotionTurnsDear) {
    const TextPage page({1600, 1200});
    open({1600, 1200}, 8);
    for (int i = 0; i < 80; ++i) send(page.picture(offset += 2), 16ms);
    // The cheap pictures must have reached fine quality first, or a small frame after the jump
    // would prove little.
    ASSERT_FALSE(isCoarse);

    const PavoPacket& jump = send(page.picture(offset + 333), 16ms);
    EXPECT_LT(jump.payload.size(), dataRate(8).limitBytes * 2U / 5);
}

TEST_P(SoftwareCompressionTest, SharpensAFullPageWithinASecondAndThenSpendsNothing) {
    const TextPage page({2388, 1668});
    open({2388, 1668}, 32);
    sendHeavyMotion(page, 60, 500ms);
    const Picture still = page.picture(offset);
    ASSERT_LT(decoded->lumaPsnr(still), 30);

    for (const Seconds end = now + 900ms; isCoarse && now < end;) send(still, 120ms);
    EXPECT_FALSE(isCoarse);
    EXPECT_GE(decoded->lumaPsnr(still), 38);

    send(still, 1s);
    EXPECT_LT(send(still, 1s).payload.size(), 10'000U);
}

TEST_P(SoftwareCompressionTest, FinishesSharpeningEvenNoiseOnTheSlowestLink) {
    Picture noise({1280, 800});
    std::generate_n(noise.row(Picture::luma, 0), 1280 * 800, std::minstd_rand());
    open(noise.size(), 1);
    // The first picture goes in regardless, because isCoarse is still false then. The cap of 40
    // ends the loop if sharpening never finishes.
    for (int picture = 0; picture == 0 || (isCoarse && picture < 40); ++picture) {
        send(noise, 100ms);
    }
    EXPECT_FALSE(isCoarse);
}

TEST_P(SoftwareCompressionTest, TakesEveryEvenSizeFrom320To7680) {
    // The same decoder takes all five streams, so each session must open with a frame that tells
    // it the new size. 322 x 7678 does not fill whole 16-pixel blocks, yet must come back exact.
    for (const Size size : {Size{320, 320}, {322, 7678}, {7680, 326}, {7680, 4322}, {7680, 7680}}) {
        open(size, 38);
        send(Picture(size), 1s);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), size);
    }
    EXPECT_THROW(open({321, 320}, 38), CompressionError);
    EXPECT_THROW(open({0, 0}, 38), CompressionError);
}

TEST_P(SoftwareCompressionTest, ASessionLikeTheLastOneBeginsWithAKeyframeThatDecodesAlone) {
    const TextPage page({640, 480});
    // Kept for both sessions, unlike in open(), so that anything carried over from the first would
    // show in the second.
    SoftwareCompression compression;
    const auto settings = compressionSettings(GetParam(), {640, 480}, 60, 32);
    session = compression.createSession(settings);
    for (int i = 0; i < 5; ++i) send(page.picture(offset += 2), 16ms);

    // As a tablet that comes back finds it: the last session has ended before the next begins.
    session.reset();
    session = compression.createSession(settings);
    const std::size_t sentBefore = sent.size();
    const PavoPacket& first = send(page.picture(offset += 2), 16ms);
    EXPECT_EQ(sent.size(), sentBefore + 1);
    EXPECT_TRUE(first.has(PavoPacketFlags::keyframe));
    VideoDecoder newcomer(GetParam());
    const auto picture = newcomer.decode(first.payload);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size{640, 480}));
}

TEST_P(SoftwareCompressionTest, DoesNotGiveWayToOtherPrograms) {
    open({640, 480}, 38);
    send(Picture({640, 480}), 1s);
    // Linux keeps a nice value per thread, and names each entry here by thread id. The frame sent
    // before gives the encoder's threads cause to exist.
    for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
        const int id = std::stoi(thread.path().filename());
        EXPECT_EQ(getpriority(PRIO_PROCESS, id), getpriority(PRIO_PROCESS, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, SoftwareCompressionTest, bothCodecs(), codecName);

}  // namespace
}  // namespace pavo::test
