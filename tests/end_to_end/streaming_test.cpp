/*
 * Drives the whole host with a test tablet on a real X desktop and checks what comes out at both
 * ends: picture, sound, pointer, buttons, monitors and bitrate. The tests pair first, then paint
 * known colours into windows on the main or the virtual monitor and poll the tablet's view until
 * they show. The host's main thread runs only while a test waits, so most checks are waits rather
 * than plain reads. The coordinates rely on a main monitor of 2560x1600 at the origin, with the
 * virtual one coming up on its right.
 */
#include <cmath>

#include "tests/end_to_end/real_host.h"
#include "tests/support/canvas_window.h"
#include "tests/support/input_window.h"

namespace pavo::test {
namespace {

using testing::HasSubstr;
using Streaming = RealHost;

// The place that virtualDisplayGeometry names, as x, y, width and height. It holds only while the
// virtual display stands to the right of the main monitor, so a window made from it is opened
// after the display is up.
constexpr XArea virtualArea{2560, 0, 1280, 960};
constexpr Rgb orange{230, 120, 20};
constexpr Rgb teal{20, 140, 150};

// Samples a single pixel that lies inside even the smallest picture used here, 640x480. Lossy
// coding seldom returns a colour exactly, hence the tolerance. False as long as no picture has
// arrived.
bool showsColour(const TestTablet& tablet, Rgb colour) {
    const auto picture = tablet.view().picture;
    return picture && picture->rgb(300, 300).distanceTo(colour) <= 4;
}

/// Of the last tenth of a second, in hertz.
int pitchOf(const std::vector<std::int16_t>& sound) {
    constexpr std::size_t tenthOfSecond = 4800;
    // The loop looks one sample back, so it needs one more than the window holds; with exactly
    // 4800 it would read before the start.
    if (sound.size() <= tenthOfSecond) return 0;
    int periods = 0;
    for (auto i = sound.size() - tenthOfSecond; i < sound.size(); ++i) {
        // An upward zero crossing happens once in a period: a 1000 Hz tone makes about 100 in the
        // window, and 100 * 10 gives 1000.
        periods += sound[i - 1] < 0 && sound[i] >= 0;
    }
    // One crossing more or less moves the result by 10, which is just the tolerance the sound
    // check allows.
    return periods * 10;
}

struct EachCodec : RealHost, testing::WithParamInterface<const char*> {};

TEST_P(EachCodec, ATabletThatScannedTheCodeGetsPictureAndSoundAndMovesThePointer) {
    TestTablet tablet({.codec = GetParam(), .network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    EXPECT_EQ(await<PavoWelcome>(tablet)->chosenCodec, GetParam());
    EXPECT_EQ(state().statusMessage,
              "Streaming Display 2 to Test iPad (640×480 pt • Default (Retina @2x))");
    // The monitor has to be listed before the canvas opens, or the window would have no virtual
    // display to land on.
    ASSERT_TRUE(hasMonitor(virtualDisplayGeometry));

    CanvasWindow canvas(virtualArea);
    canvas.fill(orange);
    EXPECT_TRUE(until([&] { return showsColour(tablet, orange); }));

    const BackgroundProcess tone(
        "ffmpeg -nostdin -loglevel error -f lavfi -i sine=1000 -f pulse tone");
    EXPECT_TRUE(until([&] { return std::abs(pitchOf(tablet.view().sound) - 1000) <= 10; }));

    // Touches are fractions of the virtual display: x becomes 2560 + 0.25 * 1280 = 2880 and y
    // becomes 0.5 * 960 = 480.
    tablet.touch("move", 0.25, 0.5);
    EXPECT_TRUE(
        until([] { return mustRun("xdotool getmouselocation").starts_with("x:2880 y:480"); }));
    // The pointer's place returns to the tablet as a fraction too; 0.25 has an exact binary form,
    // so == is enough.
    EXPECT_TRUE(until([&] { return tablet.view().cursor && tablet.view().cursor->x == 0.25; }));

    EXPECT_TRUE(until([&] { return state().latencyMs > 0; }));
    EXPECT_EQ(tablet.view().undecodableFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(Streaming, EachCodec, testing::Values("h264", "hevc"));

TEST_F(Streaming, FollowsEachChangeThatTheTabletAsksFor) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    // Size and colour must hold in the same poll, so a frame of the right colour in the previous
    // size does not count.
    const auto shows = [&](Size size, Rgb colour) {
        return until([&] { return tablet.view().shows(size) && showsColour(tablet, colour); });
    };
    // The two monitors get different colours, so that the colour on the tablet tells which of them
    // is being streamed.
    CanvasWindow onMain({0, 0, 2560, 1600});
    CanvasWindow onVirtual(virtualArea);
    onMain.fill(teal);
    onVirtual.fill(orange);
    ASSERT_TRUE(shows({1280, 960}, orange));

    tablet.send(PavoQualityChange{"smooth"});
    EXPECT_TRUE(shows({640, 480}, orange));
    tablet.send(PavoQualityChange{"balanced"});
    EXPECT_TRUE(shows({1280, 960}, orange));

    tablet.send(PavoPresetChange{"moreSpace", 60});
    EXPECT_TRUE(hasMonitor("1472x1104+2560+0"));
    // Only the desktop has grown; the picture stays at 1280x960. A new colour is therefore what
    // proves that the larger desktop is being captured.
    onVirtual.fill(teal);
    EXPECT_TRUE(shows({1280, 960}, teal));
    onVirtual.fill(orange);
    onMain.fill(teal);  // Resizing the screen has wiped it.

    tablet.send(PavoTargetDisplayChange{1});
    // Display 1 is the main monitor, whose 2560x1600 arrives at half size.
    EXPECT_TRUE(shows({1280, 800}, teal));
    tablet.send(PavoTargetDisplayChange{2});
    EXPECT_TRUE(shows({1280, 960}, orange));

    tablet.send(PavoScreenPositionChange{PavoScreenPosition::bottom});
    EXPECT_TRUE(hasMonitor("1472x1104+0+1600"));

    tablet.send(PavoScreenModeChange{PavoScreenMode::mirror});
    ASSERT_TRUE(until([&] { return monitorCount() == 1; }));
    // The main monitor was teal until now, so orange at 1280x800 can only come from a frame
    // captured after the switch.
    onMain.fill(orange);
    EXPECT_TRUE(shows({1280, 800}, orange));

    const auto keyframes = [&] {
        return std::ranges::count_if(tablet.view().frames, &TabletView::Frame::isKeyframe);
    };
    const auto keyframesBefore = keyframes();
    tablet.send(PavoKeyframeRequest{"test"});
    EXPECT_TRUE(until([&] { return keyframes() > keyframesBefore; }));

    tablet.send(PavoAudioChange{false});
    // Hanging up before the host has handled the change could lose it, and the next welcome would
    // then prove nothing.
    ASSERT_TRUE(until([&] { return log.contains("Audio streaming set to disabled"); }));
    tablet.hangUp();
    ASSERT_TRUE(until([&] { return !state().isConnected; }));
    tablet.dial();
    ASSERT_TRUE(streamsTo(tablet));
    // Silence means something only once the new link has been at work for a while, which the
    // arrival of stats shows.
    ASSERT_TRUE(until([&] { return !tablet.view().stats.empty(); }));
    EXPECT_FALSE(await<PavoWelcome>(tablet)->audioEnabled);
    EXPECT_TRUE(tablet.view().sound.empty());
}

TEST_F(Streaming, ALostTabletLeavesNoButtonDownAndComesBackToTheSameDisplay) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    InputWindow window(virtualArea);
    tablet.touch("began", 0.5, 0.5);
    ASSERT_TRUE(until([&] { return !window.received(XCB_BUTTON_PRESS).empty(); }));

    tablet.hangUp();
    ASSERT_TRUE(
        until([&] { return state().statusMessage == "Connection lost • Display held for 6s…"; }));
    EXPECT_EQ(monitorCount(), 2);
    tablet.dial();
    ASSERT_TRUE(streamsTo(tablet));

    // The tablet never ended its touch, so the release has to come from the host's handling of the
    // lost link.
    EXPECT_EQ(window.await(XCB_BUTTON_RELEASE, 1).size(), 1U);
    EXPECT_EQ(log.count("Virtual display created"), 1);

    // The user's own disconnect ends the holding of the display at once: the count is read without
    // a wait.
    controller().disconnect(/*userInitiated=*/true);
    EXPECT_EQ(monitorCount(), 1);
}

TEST_F(Streaming, TheTabletBecomesTheOnlyScreenWhenTheMirroredMonitorIsUnplugged) {
    controller().setDisplayMode(PavoScreenMode::mirror);
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));

    mustRun("xrandr --output DUMMY0 --off --fb 2560x1600");
    EXPECT_TRUE(until([&] { return tablet.view().shows({1280, 960}); }));
    EXPECT_THAT(state().statusMessage, HasSubstr("Headless Main Display on Test iPad"));
    // With the real monitor off, the virtual display has to move to the origin and become primary.
    EXPECT_TRUE(hasMonitor("primary 1280x960+0+0"));

    mustRun("xrandr --output DUMMY0 --mode 2560x1600");
    EXPECT_TRUE(hasMonitor("primary 2560x1600+0+0"));
    // The returning monitor pushes the virtual display back to x = 2560, where the canvas is about
    // to open.
    ASSERT_TRUE(hasMonitor(virtualDisplayGeometry));
    CanvasWindow canvas(virtualArea);
    canvas.fill(orange);
    EXPECT_TRUE(until([&] { return showsColour(tablet, orange); }));
}

TEST_F(Streaming, AThrottledLinkLowersTheBitrateAndRecovers) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    CanvasWindow canvas(virtualArea);
    int offset = 0;
    // Painting has its own queue so that the picture keeps changing while the test waits. Locals
    // are destroyed in reverse, so the timer and the queue go before the offset and the canvas
    // that they use.
    SerialQueue painter("painter");
    const Handle motion = painter.every(16ms, [&] { canvas.showText(offset += 101); });

    Handle throttle = network.throttle(4);
    ASSERT_TRUE(until([&] { return log.contains("Auto Bitrate backoff"); }));
    EXPECT_TRUE(until([&] {
        return std::ranges::count(tablet.view().stats, std::optional(true),
                                  &PavoStatsEvent::isCongested) > 0;
    }));

    // Counted before the throttle is lifted, so that earlier ramp-ups cannot pass for the
    // recovery.
    const int rampUps = log.count("Auto Bitrate ramp-up");
    throttle.reset();
    EXPECT_TRUE(until([&] { return log.count("Auto Bitrate ramp-up") >= rampUps + 2; }));

    const auto frames = tablet.view().frames.size();
    EXPECT_TRUE(until([&] { return tablet.view().frames.size() > frames; }));
    EXPECT_TRUE(state().isConnected);
    EXPECT_EQ(tablet.view().undecodableFrames, 0);
}

}  // namespace
}  // namespace pavo::test
