/*
 * Plays in changes around the host, such as monitors that come and go or a sleep, and checks what
 * becomes of the stream, the virtual display and the power holds. A host without a monitor is
 * headless and keeps a virtual display as its main one, ready for a tablet to show. Many reactions
 * are deferred, so the tests run the main queue, advance the clock or use `await` before they
 * look.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using Environment = ControllerTest;

TEST_F(Environment, AHeadlessHostKeepsADisplayForAsLongAsItIsAskedTo) {
    settings.setDisplayMode(PavoScreenMode::mirror);
    unplugMonitor();
    start();
    EXPECT_EQ(status(), "Headless Mac mini ready — waiting for tablet");
    EXPECT_EQ(virtualDisplay().value().name, "Pavoline Headless");
    EXPECT_TRUE(platform.power.isHeld(PowerHold::waitingActivity));
    // Without a monitor there is nothing to mirror, so the state reports extend, while the stored
    // choice stays mirror and is not overwritten.
    EXPECT_EQ(state().displayMode, PavoScreenMode::extend);
    EXPECT_EQ(settings.displayMode(), PavoScreenMode::mirror);

    // Noted before the tablet comes, because the same display must still be there after it has
    // gone. Only switching the setting off removes it.
    const DisplayId display = virtualDisplay()->id;
    tablet.pair();
    EXPECT_EQ(status(), "Headless Main Display on Ada's iPad (1194×834 pt)");
    host->disconnect(/*userInitiated=*/true);
    EXPECT_EQ(virtualDisplay().value().id, display);

    host->setKeepHeadlessDisplayActive(false);
    EXPECT_FALSE(virtualDisplay());
}

// Covers a monitor that takes over the output a virtual display was using. `plugIn` needs a
// virtual display to exist, as `value()` throws otherwise.
struct MonitorInTheBorrowedOutput : ControllerTest {
    /// The capture finds that its display is gone, as it does when the monitor takes its place.
    void plugIn() {
        main.advance(1s);  // No other timer is due for a while now.
        // Has to be read before the monitor goes in, since the display with this id is gone
        // afterwards.
        borrowed = virtualDisplay().value().id;
        platform.displays.plugIntoVirtualDisplay();
        platform.screenCapture.loseDisplay();
        // The loss reaches the host a little later, so this waits for the 400 ms timer that it
        // sets in response. `nextDue` tells only of the nearest timer, so an earlier one would
        // hide it and the wait would not end as intended.
        await([&] { return main.nextDue() == main.now() + 400ms; });
        main.advance(400ms);
    }

    DisplayId borrowed = noDisplay;
};

TEST_F(MonitorInTheBorrowedOutput, EndsTheStreamAndTheNextBorrowsAnotherOutput) {
    unplugMonitor();
    tablet.pair();
    plugIn();
    EXPECT_FALSE(state().isHeadless);
    EXPECT_EQ(status(), streaming);
    EXPECT_NE(captured().display, borrowed);
    EXPECT_EQ(captured().display, virtualDisplay().value().id);
}

TEST_F(MonitorInTheBorrowedOutput, EndsTheStreamAndTheNextSaysThatThereIsNoSpareOutput) {
    tablet.pair();
    // Withdrawn only once the stream runs, so the first display is created as usual and the
    // failure hits its replacement. That is why just one capture was ever opened.
    platform.displays.support = VirtualDisplaySupport::absent;
    plugIn();
    EXPECT_EQ(status(),
              "Extend mode unavailable on this macOS (this macOS no longer exposes the virtual "
              "display API). Switch the Mac app to Mirror mode in settings.");
    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_THAT(platform.screenCapture.opened(), SizeIs(1));
}

TEST_F(Environment, AMonitorEndsTheHeadlessDisplayUnlessATabletShowsIt) {
    unplugMonitor();
    ASSERT_TRUE(state().isHeadless && virtualDisplay());
    const DisplayId monitor = platform.displays.plug();
    main.runUntilIdle();
    EXPECT_FALSE(state().isHeadless || virtualDisplay());
    EXPECT_FALSE(platform.power.isHeld(PowerHold::waitingActivity));

    platform.displays.unplug(monitor);
    tablet.pair();
    // This time a tablet shows the virtual display, so the new monitor becomes the main display
    // without ending it.
    const DisplayId next = platform.displays.plug();
    main.runUntilIdle();
    EXPECT_TRUE(virtualDisplay() && state().isConnected);
    EXPECT_EQ(platform.displays.mainDisplay(), next);
}

TEST_F(Environment, AMirrorWhoseMonitorGoesBecomesTheMainDisplay) {
    host->setDisplayMode(PavoScreenMode::mirror);
    tablet.pair();
    unplugMonitor();
    platform.screenCapture.loseDisplay();
    // The restart hangs on a timer, so the clock has to move while waiting, by 100 ms at each
    // check. The second capture is the one that replaces the mirror.
    await([&] {
        main.advance(100ms);
        return platform.screenCapture.opened().size() == 2;
    });
    EXPECT_EQ(captured().display, virtualDisplay().value().id);
    EXPECT_THAT(status(), StartsWith("Headless Main Display"));
}

TEST_F(Environment, SleepPausesTheStreamAndWakingRestartsItOnce) {
    tablet.pair();
    platform.power.emit(PowerEvent::systemWillSleep);
    main.advance(5s);
    EXPECT_FALSE(platform.screenCapture.isOpen() || tablet.link->isClosed());
    EXPECT_THAT(platform.power.held, IsEmpty());
    EXPECT_THAT(tablet.link->sent(PavoPacketType::ping), IsEmpty());

    platform.power.emit(PowerEvent::systemDidWake);
    // Two events report the same waking, but the stream may restart once only: of the two
    // `PavoStreamReady` messages expected below, the first is from the pairing.
    platform.power.emit(PowerEvent::screensDidWake);
    main.advance(1s);
    EXPECT_THAT(tablet.received<PavoStreamReady>(), SizeIs(2));
    EXPECT_THAT(tablet.link->sent(PavoPacketType::ping), SizeIs(1));
    EXPECT_TRUE(platform.screenCapture.isOpen() && platform.power.isHeld(PowerHold::displayAwake));
    EXPECT_EQ(platform.network.listenCount, 1);
}

}  // namespace
}  // namespace pavo::test
