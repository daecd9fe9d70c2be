/*
 * Changes preset, position, quality, mode and frame rate during a stream, from the host's side or
 * the tablet's, and checks what happens in place and what needs a restart. Each start sends the
 * tablet a PavoStreamReady, so counting these tells the two apart. Answers to the tablet are
 * checked as well: they carry the value now in force, and a request that changes nothing is mostly
 * left without one.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Reconfiguration : ControllerTest {
    // Counts from the beginning of the link, or from the last forgetSent.
    std::size_t streamStarts() const { return tablet.received<PavoStreamReady>().size(); }
    Rect virtualBounds() const { return platform.displays.bounds(virtualDisplay().value().id); }
};

TEST_F(Reconfiguration, PresetAndPositionChangeTheDisplayUnderTheRunningStream) {
    tablet.pair();
    // The tablet asks for 120 frames a second but is on no cable, so the answer says 60. The
    // unknown preset after it is ignored without an answer.
    tablet.send(PavoPresetChange{"largerText", 120});
    tablet.send(PavoPresetChange{"huge", 60});
    EXPECT_EQ(status(), "Resolution changed: 1016×710 pt (Larger Text (Retina @2x))");
    EXPECT_THAT(tablet.received<PavoPresetChange>(),
                ElementsAre(PavoPresetChange{"largerText", 60}));

    for (int i = 0; i < 2; ++i) tablet.send(PavoScreenPositionChange{PavoScreenPosition::left});
    EXPECT_THAT(tablet.received<PavoScreenPositionChange>(), SizeIs(1));
    // A display 1016 points wide that ends at the monitor's left edge, x = 0, has to start at
    // -1016.
    EXPECT_EQ(virtualBounds(), (Rect{-1016, 0, 1016, 710}));
    EXPECT_EQ(streamStarts(), 1);
}

TEST_F(Reconfiguration, APresetThatTheSystemRefusesIsSaidSoAndLeavesTheDisplayAsItWas) {
    tablet.pair();
    // Below the 2388 pixels that the preset needs, so the system turns the mode down.
    platform.displays.maxWidth = 2000;
    tablet.send(PavoPresetChange{"native1x", 60});
    EXPECT_EQ(
        status(),
        "Could not change the resolution to 2388×1668 pt (Full Desktop (1x Native)): the mode "
        "is too large");
    EXPECT_EQ(virtualBounds(), (Rect{1512, 0, 1194, 834}));
    EXPECT_EQ(state().currentPreset, DisplayPreset::native);
    // A refused preset is not stored, or the next start would ask for it again. The answer names
    // the old preset, so the tablet can correct its own display of it.
    EXPECT_EQ(settings.displayPreset(), std::nullopt);
    EXPECT_THAT(tablet.received<PavoPresetChange>(), ElementsAre(PavoPresetChange{"native", 60}));
}

TEST_F(Reconfiguration, AQualityRetunesTheEncoderThatRuns) {
    tablet.pair();
    tablet.send(PavoQualityChange{"balanced"});
    // Not the name of a quality, so it changes nothing and is missing from the answers below.
    tablet.send(PavoQualityChange{"Quality"});
    EXPECT_EQ(status(), "Quality set to Balanced (38 Mbps)");
    awaitBitrate(38);

    host->setStreamQuality(StreamQuality::automatic);
    EXPECT_EQ(status(), "Quality set to Auto (Dynamic 8–45 Mbps)");
    EXPECT_THAT(tablet.received<PavoQualityChange>(),
                ElementsAre(PavoQualityChange{"balanced"}, PavoQualityChange{"automatic"}));
    // Still the first encoder session: the bitrate was changed in the running one.
    EXPECT_THAT(platform.compression.sessions(), SizeIs(1));
}

TEST_F(Reconfiguration, SmoothHalvesThePictureInPlace) {
    tablet.pair();
    host->setStreamQuality(StreamQuality::smooth);
    EXPECT_EQ(status(), "Quality set to Smooth (8 Mbps, half resolution)");
    EXPECT_EQ(captured().size, (Size{1194, 834}));
    EXPECT_EQ(encoded().size, captured().size);
    // Makes the wait below look for a picture in the new size. It also sets the count of starts
    // back, which is why zero is expected at the end.
    tablet.link->forgetSent();
    platform.screenCapture.draw();
    tablet.awaitPicture();

    host->setStreamQuality(StreamQuality::fast);
    EXPECT_EQ(captured().size, panel);
    EXPECT_EQ(streamStarts(), 0);
}

TEST_F(Reconfiguration, AResizeThatFailsFallsBackToARestart) {
    tablet.pair();
    // Refuses the resize and also the restart tried in its place, whose error is what the status
    // shows.
    platform.screenCapture.refuse("no memory");
    host->setStreamQuality(StreamQuality::smooth);
    EXPECT_EQ(status(), "Capture failed: no memory");
}

TEST_F(Reconfiguration, AModeChangeRestartsTheStreamOnTheOtherDisplay) {
    tablet.pair();
    for (int i = 0; i < 2; ++i) tablet.send(PavoScreenModeChange{PavoScreenMode::mirror});
    EXPECT_THAT(tablet.received<PavoScreenModeChange>(), SizeIs(1));
    EXPECT_EQ(captured().display, FakeDisplays::firstMonitor);
    EXPECT_FALSE(virtualDisplay());

    host->setDisplayMode(PavoScreenMode::extend);
    EXPECT_EQ(status(), streaming);
    // The start at pairing, one for mirroring and one for extending. The repeated request for
    // mirroring caused none.
    EXPECT_EQ(streamStarts(), 3);
}

TEST_F(Reconfiguration, AHeadlessHostHasNothingToMirror) {
    unplugMonitor();
    tablet.pair();
    host->setDisplayMode(PavoScreenMode::mirror);
    // With no monitor there is no other display to show, so the mode stays and the stream is not
    // restarted.
    EXPECT_EQ(state().displayMode, PavoScreenMode::extend);
    EXPECT_EQ(streamStarts(), 1);
}

TEST_F(Reconfiguration, EitherSideSwitchesProMotionOnACable) {
    setUsbNetwork(true);
    tablet.pair(FakeTablet::usbAddress);
    // ProMotion was on from the start over the cable, so this switches it off.
    host->toggleProMotion();
    EXPECT_EQ(encoded().expectedFps, 60);
    EXPECT_EQ(lastOf(tablet.received<PavoPresetChange>()).targetFps, 60);

    for (int i = 0; i < 2; ++i) tablet.send(PavoPresetChange{"native", 120});
    EXPECT_EQ(encoded().expectedFps, 120);
    // Pairing, switching off and switching on again; the second request for 120 finds it already
    // on.
    EXPECT_EQ(streamStarts(), 3);
}

TEST_F(Reconfiguration, ATabletWithoutProMotionNeverGetsIt) {
    setUsbNetwork(true);
    // What the tablet says of itself in its hello decides, over the cable too and whichever side
    // asks.
    tablet.hello.isProMotion = false;
    tablet.pair(FakeTablet::usbAddress);
    host->toggleProMotion();
    tablet.send(PavoPresetChange{"native", 120});
    EXPECT_FALSE(state().isProMotion);
    EXPECT_EQ(streamStarts(), 1);
}

}  // namespace
}  // namespace pavo::test
