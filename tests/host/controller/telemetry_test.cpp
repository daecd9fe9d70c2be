/*
 * Checks the figures exchanged during a stream: the host's report each second, the latency
 * measured by pings, the tablet's own figures, and the bitrate that follows the state of the link.
 * Ticks follow the clock that the tests advance, while frames are encoded apart from it. Two tests
 * therefore stall the encoder to fix which frames fall into a second.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Telemetry : ControllerTest {
    PavoStatsEvent stats() const {
        const auto packet = lastOf(tablet.link->sent(PavoPacketType::stats));
        return PavoStatsEvent::decodeFromWire(packet.payload).value();
    }

    std::uint64_t latestPing() const {
        return lastOf(tablet.link->sent(PavoPacketType::ping)).timestamp;
    }

    // The reply flag and the echoed timestamp make this an answer; the packet type keeps its
    // default.
    void pong(std::uint64_t timestamp) {
        tablet.send(PavoPacket{.flags = PavoPacketFlags::reply, .timestamp = timestamp});
    }
};

TEST_F(Telemetry, EachSecondTellsWhatWasSentInIt) {
    tablet.pair();
    tablet.awaitPicture();
    // Once the second frame is held in the encoder, the first has surely been counted.
    platform.compression.stall();
    platform.screenCapture.draw();
    EXPECT_TRUE(eventually([&] { return platform.compression.frameCount() == 2; }));
    const auto bytes = tablet.link->sent(PavoPacketType::video).front().payload.size();

    // Setting the wall clock back an hour must not disturb the report, whose seconds are measured
    // independently of it.
    main.shiftWallTime(-1h);
    main.advance(1s);
    const auto first = stats();
    main.advance(1s);
    platform.compression.resume();

    EXPECT_EQ(first, (PavoStatsEvent{.fps = 1,
                                     .mbps = static_cast<double>(bytes * 8) / 1e6,
                                     .transport = "Wi-Fi",
                                     .isCongested = false,
                                     .droppedFrames = 0}));
    EXPECT_EQ(stats().fps, 0);
}

TEST_F(Telemetry, AStreamCountsOnlyItsOwnFrames) {
    tablet.pair();
    tablet.awaitPicture();
    host->disconnect();

    // Stalled before the new stream begins, so that a frame in its report could come only from the
    // stream before.
    platform.compression.stall();
    tablet.visit();
    ASSERT_TRUE(state().isConnected);
    main.advance(1s);
    platform.compression.resume();
    EXPECT_EQ(stats().fps, 0);
    EXPECT_EQ(stats().mbps, 0);
}

TEST_F(Telemetry, OnlyTheAnswerToTheLatestPingMovesTheSmoothedLatency) {
    tablet.pair();
    main.advance(1030ms);
    const auto first = latestPing();
    pong(first);
    // The ping leaves at 1000 ms and is answered at 1030 ms.
    EXPECT_EQ(state().latencyMs, 30);

    main.advance(1030ms);
    pong(first);
    pong(latestPing());
    // The second ping leaves at 2000 ms and is answered at 2060 ms. Its 60 ms move the value from
    // 30 to 40, a third of the way; the stale answer, over a second old, would have moved it much
    // further.
    EXPECT_EQ(state().latencyMs, 40);
    main.advance(1s);
    EXPECT_EQ(stats().rttMs, 40);
}

TEST_F(Telemetry, TheTabletsFiguresAreShownUntilTheLinkEnds) {
    tablet.pair();
    // The second report is all zeros and must leave the first one's figures standing.
    for (const auto& figures : {PavoStatsEvent{58, 12.5}, PavoStatsEvent{0, 0}}) {
        tablet.send(PavoPacket{.type = PavoPacketType::stats, .payload = figures.encodeForWire()});
        EXPECT_EQ(state().currentFps, 58);
        EXPECT_EQ(state().bitrateMbps, 12.5);
    }
    tablet.loseLink();
    EXPECT_EQ(state().currentFps, 0);
    EXPECT_EQ(state().bitrateMbps, 0);
}

TEST_F(Telemetry, ABackedUpLinkLowersTheBitrateAndAClearOneRaisesIt) {
    streamOverBlockedLink();
    main.advance(1s);
    awaitBitrate(27);
    EXPECT_EQ(stats().isCongested, true);

    tablet.link->releaseSends();
    main.advance(20s);
    // This is above the 32 that a Wi-Fi stream starts with, so a clear link may climb past its
    // starting rate.
    awaitBitrate(45);
    EXPECT_EQ(stats().isCongested, false);
}

TEST_F(Telemetry, AStarvedLinkIsGivenUp) {
    streamOverBlockedLink();
    EXPECT_NE(timeUntilClosed(tablet), never);
    main.advance(10s);
    EXPECT_EQ(status(),
              "Wi-Fi network too slow for streaming — connect the USB cable or use Tailscale");
    EXPECT_FALSE(virtualDisplay());
}

}  // namespace
}  // namespace pavo::test
