/*
 * Checks how a stream starts once a tablet is admitted: which display, size, codec and rate it
 * gets, and how a start that has to wait is overtaken, abandoned or fails. Pairing or a repeated
 * hello sets a start going; it makes or resizes the virtual display, waits for its shape, then
 * opens capture and compression. The tests bend the fakes under `platform`, move time with
 * main.advance() and read back what was recorded.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct StreamStart : ControllerTest {
    auto timeUntilStreaming() {
        return timeUntil([&] { return state().isConnected; });
    }

    /// Admits the tablet, and leaves its stream waiting for the display to take its shape.
    void beginSlowStart() {
        // Set before pairing, because the virtual display is made while the tablet is being
        // admitted. A failed ASSERT below leaves this helper, but not the test that called it.
        platform.displays.lags = true;
        tablet.pair();
        ASSERT_FALSE(state().isConnected);
    }
};

TEST_F(StreamStart, ExtendsOntoADisplayMadeForTheTablet) {
    tablet.pair();
    EXPECT_EQ(virtualDisplay().value().name, "Ada's iPad");
    EXPECT_EQ(captured().display, virtualDisplay()->id);
    EXPECT_EQ(captured().size, panel);
    EXPECT_EQ(encoded().codec, VideoCodec::hevc);
    EXPECT_EQ(encoded().expectedFps, 60);
    awaitBitrate(32);
    EXPECT_FALSE(state().isProMotion);
    EXPECT_TRUE(platform.power.isHeld(PowerHold::displayAwake));
    EXPECT_THAT(platform.power.userActivities, ElementsAre("Pavoline iPad connected"));
}

TEST_F(StreamStart, ACableCarriesProMotionAndTheTabletDecidesTheCodec) {
    setUsbNetwork(true);
    // With this list the host settles on the second entry, h264; with the untouched list of the
    // test above it settles on hevc.
    tablet.hello.supportedCodecs = {"HEVC", "h264"};
    tablet.pair(FakeTablet::usbAddress);
    EXPECT_EQ(lastOf(tablet.received<PavoWelcome>()).chosenCodec, "h264");
    EXPECT_EQ(encoded().codec, VideoCodec::h264);
    EXPECT_EQ(encoded().expectedFps, 120);
    EXPECT_EQ(virtualDisplay().value().mode.refreshRate, 120);
    EXPECT_EQ(captured().queueDepth, 4);
    awaitBitrate(80);
}

TEST_F(StreamStart, MirrorsTheMonitorInItsOwnShape) {
    host->setDisplayMode(PavoScreenMode::mirror);
    tablet.pair();
    EXPECT_EQ(status(), "Mirroring Mac Display to Ada's iPad");
    EXPECT_EQ(captured().display, FakeDisplays::firstMonitor);
    // The width is the panel's 2388, while the height follows the monitor: 1552 instead of 1668.
    EXPECT_EQ(captured().size, (Size{2388, 1552}));
    EXPECT_EQ(encoded().size, captured().size);
    EXPECT_EQ(platform.displays.displaysCreated, 0);
}

TEST_F(StreamStart, ATurnedTabletResizesItsDisplay) {
    tablet.pair();
    std::swap(tablet.hello.pixelWidth, tablet.hello.pixelHeight);
    // A second hello on the same link starts the stream anew. The count of one display shows that
    // the first is reshaped, from 2388x1668 to 1668x2388, and not replaced.
    tablet.sayHello();
    EXPECT_EQ(captured().size, (Size{1668, 2388}));
    EXPECT_EQ(host->tabletPixelSize(), (Size{1668, 2388}));
    EXPECT_EQ(platform.displays.displaysCreated, 1);
}

TEST_F(StreamStart, WaitsForTheDisplayToTakeItsShape) {
    beginSlowStart();
    main.advance(250ms);
    // Polls come 100 ms apart, so a display that is ready at 250 ms is noticed by the third poll
    // at 300 ms, 50 ms later.
    platform.displays.catchUp();
    EXPECT_EQ(timeUntilStreaming(), 50ms);
    EXPECT_EQ(captured().size, panel);
}

TEST_F(StreamStart, TakesTheDisplayAsItIsAfterEightPolls) {
    beginSlowStart();
    EXPECT_EQ(timeUntilStreaming(), 800ms);
    EXPECT_EQ(captured().size, (Size{1668, 1668}));
}

TEST_F(StreamStart, GivesUpOnADisplayThatStaysAway) {
    beginSlowStart();
    const DisplayId display = virtualDisplay().value().id;
    platform.displays.unplug(display);
    // That is 300 ms beyond the eight polls of 100 ms, so a missing display is still waited for
    // after the time for its shape has run out.
    EXPECT_EQ(timeUntilClosed(tablet), 1100ms);
    EXPECT_EQ(status(), "Could not locate target display " + std::to_string(display));
}

TEST_F(StreamStart, OfOverlappingStartsOnlyTheNewestRuns) {
    beginSlowStart();
    for (const int width : {2000, 2200}) {
        // Shorter than the 800 ms a start may wait, so that each hello finds the previous start
        // still polling.
        main.advance(500ms);
        tablet.hello.pixelWidth = width;
        tablet.sayHello();
    }
    platform.displays.catchUp();
    main.advance(5s);
    EXPECT_THAT(tablet.received<PavoStreamReady>(), SizeIs(1));
    EXPECT_THAT(platform.compression.sessions(), SizeIs(1));
    EXPECT_EQ(captured().size, (Size{2200, 1668}));
}

TEST_F(StreamStart, AChoiceMadeWhileItWaitsIsNotLost) {
    beginSlowStart();
    host->setDisplayMode(PavoScreenMode::mirror);
    main.advance(5s);
    EXPECT_THAT(platform.screenCapture.opened(), SizeIs(1));
    EXPECT_EQ(captured().display, FakeDisplays::firstMonitor);
}

TEST_F(StreamStart, ARequestOvertakenInItsOwnTurnLeavesTheDisplaysAlone) {
    beginSlowStart();
    host->setDisplayMode(PavoScreenMode::mirror);
    // No time passes between the two calls, so the mirror request is outdated before it runs. The
    // count of one display shows that the first outlived it.
    host->setDisplayMode(PavoScreenMode::extend);
    platform.displays.catchUp();
    main.advance(5s);
    EXPECT_EQ(platform.displays.displaysCreated, 1);
    EXPECT_EQ(captured().display, virtualDisplay().value().id);
}

TEST_F(StreamStart, ARunEndsWithItsLinkAndDoesNotServeTheNext) {
    beginSlowStart();
    tablet.loseLink();
    other.connect();
    main.advance(5s);
    // The five seconds cover the whole wait of the abandoned run, which must neither open a
    // capture nor send its ready message to the newcomer.
    EXPECT_THAT(platform.screenCapture.opened(), IsEmpty());
    EXPECT_THAT(other.link->sent(), IsEmpty());
    EXPECT_FALSE(other.link->isClosed());
}

TEST_F(StreamStart, AFailureEndsTheLinkAndStaysInSight) {
    const auto extendFailure = [](const std::string& reason) {
        return "Extend mode unavailable on this macOS (" + reason +
               "). Switch the Mac app to Mirror mode in settings.";
    };
    // From the last step to the first, so that each fault hides the ones before it.
    const std::pair<std::function<void()>, std::string> faults[]{
        {[&] { platform.screenCapture.refuse("no memory"); }, "Capture failed: no memory"},
        {[&] { platform.compression.behaviour.lock()->creationStatus = -5; },
         "Encoder configuration failed: VTCompressionSessionCreate failed: -5"},
        {[&] { platform.displays.failsToCreate = true; },
         extendFailure("macOS rejected the virtual display (CGVirtualDisplay init returned nil)")},
        {[&] { platform.displays.support = VirtualDisplaySupport::outdated; },
         extendFailure("the virtual display API changed its interface")},
        {[&] { platform.displays.support = VirtualDisplaySupport::absent; },
         extendFailure("this macOS no longer exposes the virtual display API")},
    };
    // Pairing is done while nothing is broken, so that the later visits fail in the stream start
    // and not in the admission.
    pairAndLeave(tablet);
    for (const auto& [cause, text] : faults) {
        cause();
        tablet.visit();
        main.advance(1min);
        EXPECT_EQ(status(), text);
        EXPECT_TRUE(tablet.link->isClosed());
        EXPECT_FALSE(virtualDisplay() || platform.compression.hasSession());
        EXPECT_THAT(tablet.received<PavoStreamReady>(), IsEmpty());
    }
}

}  // namespace
}  // namespace pavo::test
