/*
 * Checks how a stream moves between displays, whether the tablet asks with a
 * PavoTargetDisplayChange or the host calls switchTargetDisplay(). Indexes count from 1, the
 * monitor, to 2, the virtual display. A display of the panel's shape takes over the running
 * encoder, another shape gets a new stream, and the tablet hears of a switch when it is done.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct TargetDisplay : ControllerTest {
    void giveMonitorThePanelsShape() {
        // 1194x834 is half of the 2388x1668 panel in both directions, so the picture keeps its
        // encoded size.
        platform.displays.setBounds(FakeDisplays::firstMonitor, {0, 0, 1194, 834});
    }

    // Taps until the newest injected event lies on the given display. Displays are told apart by
    // their bounds, so these must differ for the wait to prove anything.
    void awaitInputOn(DisplayId display) {
        await([&] {
            main.advance(10ms);  // The injector takes only so many touches a second.
            tablet.tap();
            const auto events = platform.inputSink.mouseEvents.copy();
            return !events.empty() && events.back().display == platform.displays.bounds(display);
        });
    }
};

TEST_F(TargetDisplay, ADisplayOfTheSameShapeTakesOverTheRunningStream) {
    giveMonitorThePanelsShape();
    tablet.pair();
    tablet.awaitPicture();
    // Just the first request has an effect: the second repeats it, and 0 and 3 lie outside the two
    // displays.
    for (const int index : {1, 1, 0, 3}) tablet.send(PavoTargetDisplayChange{index});

    EXPECT_EQ(status(), "Viewing Display 1 (Mac Screen) on Ada's iPad");
    EXPECT_THAT(tablet.received<PavoTargetDisplayChange>(),
                ElementsAre(PavoTargetDisplayChange{1}));
    EXPECT_EQ(captured().display, FakeDisplays::firstMonitor);
    EXPECT_THAT(platform.compression.sessions(), SizeIs(1));
    awaitInputOn(FakeDisplays::firstMonitor);
}

TEST_F(TargetDisplay, AnotherShapeTakesANewStreamAndKeepsTheVirtualDisplay) {
    tablet.pair();
    host->switchTargetDisplay(1);
    EXPECT_EQ(captured().size, (Size{2388, 1552}));
    awaitInputOn(FakeDisplays::firstMonitor);

    host->switchTargetDisplay(2);
    EXPECT_EQ(status(), "Viewing Display 2 (iPad Extended) on Ada's iPad");
    // One ready message comes from pairing and one from each switch.
    EXPECT_THAT(tablet.received<PavoStreamReady>(), SizeIs(3));
    EXPECT_EQ(platform.displays.displaysCreated, 1);
    awaitInputOn(virtualDisplay().value().id);
}

TEST_F(TargetDisplay, ASwitchThatFailsIsNotReportedAsDone) {
    giveMonitorThePanelsShape();
    tablet.pair();
    platform.screenCapture.refuse("no memory");
    host->switchTargetDisplay(1);
    // Lets queued work finish, so that a late success message would overwrite the failure and be
    // noticed.
    main.runUntilIdle();
    EXPECT_EQ(status(), "Capture failed: no memory");
}

TEST_F(TargetDisplay, ASlowSwitchIsAnnouncedWhenItIsDoneUnlessOvertaken) {
    platform.displays.lags = true;
    host->switchTargetDisplay(1);
    tablet.pair();
    const auto announced = [&] { return tablet.received<PavoTargetDisplayChange>(); };
    host->switchTargetDisplay(2);
    // The stream began on the monitor, so this switch has to wait for the lagging virtual display,
    // for the full eight polls of 100 ms.
    EXPECT_EQ(timeUntil([&] { return !announced().empty(); }), 800ms);

    host->switchTargetDisplay(1);
    host->switchTargetDisplay(2);
    host->setDisplayMode(PavoScreenMode::mirror);
    main.advance(5s);
    // The switch to 1 needs no wait and is announced. The one to 2 is still waiting when mirroring
    // overtakes it, so no second 2 follows.
    EXPECT_EQ(lastOf(announced()), PavoTargetDisplayChange{1});
    EXPECT_EQ(status(), "Mirroring Mac Display to Ada's iPad");
}

TEST_F(TargetDisplay, TheSecondDisplayOfAMirrorMeansExtending) {
    host->setDisplayMode(PavoScreenMode::mirror);
    tablet.pair();
    host->switchTargetDisplay(2);
    EXPECT_EQ(status(), streaming);
    EXPECT_THAT(tablet.received<PavoTargetDisplayChange>(), IsEmpty());
}

TEST_F(TargetDisplay, AHeadlessHostAnswersWithItsOnlyDisplay) {
    unplugMonitor();
    tablet.pair();
    tablet.send(PavoTargetDisplayChange{1});
    EXPECT_THAT(tablet.received<PavoTargetDisplayChange>(),
                ElementsAre(PavoTargetDisplayChange{2}));
    // The tablet is corrected to index 2 while its stream runs on: no second capture is opened.
    EXPECT_THAT(platform.screenCapture.opened(), SizeIs(1));
}

TEST_F(TargetDisplay, AChoiceMadeWhileIdleTracksNoCursorAndHoldsForTheNextStream) {
    host->switchTargetDisplay(1);
    EXPECT_EQ(platform.pointer.listenerCount(), 0);
    tablet.pair();
    EXPECT_EQ(lastOf(tablet.received<PavoWelcome>()).activeDisplayIndex, 1);
    EXPECT_EQ(captured().display, FakeDisplays::firstMonitor);
}

}  // namespace
}  // namespace pavo::test
