/*
 * Starts, quits and restarts the host on a fake platform, and checks which choices survive, what
 * the user is shown at a start, and what is released at the end. A restart reuses the same
 * settings, which is how choices pass from one run to the next. Time moves only when a test
 * advances it, so delays can be stated to the millisecond.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using LifeCycle = ControllerTest;

TEST_F(LifeCycle, StartsWithTheChoicesOfTheLastRun) {
    host->setDisplayPreset(DisplayPreset::moreSpace);
    host->setStreamQuality(StreamQuality::fast);
    host->setDisplayMode(PavoScreenMode::mirror);
    host->setDisplayPosition(PavoScreenPosition::left);
    host->toggleAutoConnect();
    host->toggleAutoApproveHeadless();
    host->toggleLaunchAtLogin();
    host->setAutoTrustUSB(false);
    host->setKeepHeadlessDisplayActive(false);
    start();

    EXPECT_EQ(status(), ready);
    EXPECT_EQ(state().currentPreset, DisplayPreset::moreSpace);
    EXPECT_EQ(state().currentQuality, StreamQuality::fast);
    EXPECT_EQ(state().displayMode, PavoScreenMode::mirror);
    EXPECT_TRUE(state().launchAtLogin);
    // The two toggles have ended at false, so both were on before.
    EXPECT_FALSE(state().autoConnectEnabled || state().autoApproveHeadless ||
                 state().autoTrustUSB || state().keepHeadlessDisplayActive);

    // Mirroring uses no virtual display, so the mode has to change before there are bounds to look
    // at. More Space is 1374 points wide, and a display to the left of the main one at x = 0
    // therefore starts at -1374.
    host->setDisplayMode(PavoScreenMode::extend);
    tablet.pair();
    EXPECT_EQ(platform.displays.bounds(virtualDisplay().value().id), (Rect{-1374, 0, 1374, 960}));
}

TEST_F(LifeCycle, SaysWhenItCannotExtendEvenWithoutAMonitor) {
    // Stopped first, so that the next start finds both changes already made.
    quit();
    platform.displays.support = VirtualDisplaySupport::absent;
    unplugMonitor();
    start();
    EXPECT_EQ(status(),
              "Extend mode unsupported on this macOS — Mirror mode still works. Ready for "
              "connections.");
}

TEST_F(LifeCycle, OpensTheSetupWindowUntilOnboardingIsComplete) {
    EXPECT_EQ(timeUntil([&] { return setupWindow.showCount == 1; }), 600ms);
    EXPECT_FALSE(setupWindow.isFloating);

    settings.setHasCompletedOnboarding(true);
    start();
    main.advance(10s);
    // Still the one showing from the first run: ten seconds are far more than the 600 ms after
    // which the window would have opened.
    EXPECT_EQ(setupWindow.showCount, 1);
    EXPECT_THAT(platform.permissions.requests, IsEmpty());
}

TEST_F(LifeCycle, AsksOnceForAMissingPermissionAndNoticesItsGrant) {
    settings.setHasCompletedOnboarding(true);
    platform.permissions.accessibility = false;
    start();
    main.advance(3s);
    // Onboarding is complete here, so it is the missing permission that opens the window.
    EXPECT_EQ(setupWindow.showCount, 1);
    EXPECT_THAT(platform.permissions.requests, ElementsAre(Permission::accessibility));

    platform.permissions.accessibility = true;
    // The test only flips a flag and announces nothing, so the host has to find the grant by
    // looking again.
    EXPECT_EQ(timeUntil([&] { return state().isAccessibilityTrusted; }), 1500ms);
}

TEST_F(LifeCycle, ObserversHearOnceOfManyChangesAndNeverOfNone) {
    int calls = 0;
    const Handle observation = host->observe([&] { ++calls; });
    main.advance(1min);
    EXPECT_EQ(calls, 0);

    host->toggleAutoConnect();
    host->setDisplayPreset(DisplayPreset::largerText);
    // Observers are not called from within the setter. The call waits for the main loop, which
    // lets two changes share one.
    EXPECT_EQ(calls, 0);
    main.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(LifeCycle, QuittingLetsGoOfEverything) {
    unplugMonitor();
    tablet.pair();
    tablet.awaitPicture();
    // A press without a lift, which leaves the button down for the shutdown to release.
    tablet.send(PavoPacket{.type = PavoPacketType::touch,
                           .payload = PavoTouchEvent{.phase = "began"}.encodeForWire()});
    quit();

    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_EQ(lastOf(platform.inputSink.mouseEvents.copy()).action, MouseEvent::Action::up);
    EXPECT_FALSE(virtualDisplay() || platform.network.listening || platform.bonjour.advertised());
    EXPECT_FALSE(platform.screenCapture.isOpen() || platform.compression.hasSession());
    EXPECT_THAT(platform.power.held, IsEmpty());
}

// Leaves as much as possible unfinished: displays that lag, two display switches, a transport
// switch, an unhandled message, a link failure and several system events. All of it has to come to
// nothing once the controller is gone.
TEST_F(LifeCycle, NothingThatWasUnderWayReachesADestroyedController) {
    plugInTablet();
    platform.displays.lags = true;
    tablet.pair();
    host->switchTargetDisplay(mainDisplayIndex);
    host->switchTargetDisplay(virtualDisplayIndex);
    host->switchTransport(PavoTransportType::tailscale);

    // Copied because the listener is gone after quitting. Calling it later imitates a network that
    // delivers a link too late.
    const auto onLink = platform.network.listening->onLink;
    const auto queued = platform.network.connect({"192.168.1.30", 1}, tablet.key->identity);
    tablet.link->feed(PavoQualityChange{"fast"});
    tablet.link->fail(LinkError::Kind::other);
    platform.bonjour.announce({tablet.service()});
    platform.power.emit(PowerEvent::systemDidWake);
    platform.displays.plug();
    quit();

    const auto late = std::make_shared<FakeLink>(queued->endpoint, queued->key);
    onLink(FakeLink::nearEndOf(late));
    // Long enough for leftover timers to fire. The unsaved quality shows that the pending message
    // was not handled, and the empty schedule that no timer keeps itself alive.
    main.advance(5min);
    EXPECT_TRUE(queued->isClosed() && late->isClosed());
    EXPECT_EQ(settings.streamQuality(), std::nullopt);
    EXPECT_EQ(setupWindow.showCount, 0);
    EXPECT_EQ(main.nextDue(), std::nullopt);
}

}  // namespace
}  // namespace pavo::test
