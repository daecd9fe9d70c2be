/*
 * Checks that a factory reset forgets tablets, keys and choices, and that a reset which cannot
 * finish reports it. `factoryReset` returns false when settings or secrets cannot be erased or the
 * new ledger cannot be stored, and the status then gives the cause. After a successful reset the
 * tests pair again or restart the host, to see that the defaults and the new identity hold.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using FactoryReset = ControllerTest;

TEST_F(FactoryReset, EndsTheLinkAndForgetsTabletsAndChoices) {
    // The choices are moved off their defaults first, since a value that never changed would prove
    // nothing.
    host->setDisplayPosition(PavoScreenPosition::left);
    host->setDisplayPreset(DisplayPreset::moreSpace);
    host->setStreamQuality(StreamQuality::smooth);
    host->toggleAutoConnect();
    host->setAutoTrustUSB(false);
    settings.setHasCompletedOnboarding(true);
    tablet.pair();
    other.scanCode();

    EXPECT_TRUE(host->factoryReset());
    // Gives timers left over from the old link time to run out, so that a late one which overwrote
    // the status would be noticed.
    main.advance(10s);
    EXPECT_EQ(status(), "App reset to factory defaults");
    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_FALSE(tablet.connect() || other.connect() || virtualDisplay());
    EXPECT_NE(state().activeQRPairingToken, other.hello.authToken);
    EXPECT_THAT(state().pairedDevices, IsEmpty());
    EXPECT_TRUE(state().autoConnectEnabled && state().autoTrustUSB);
    EXPECT_FALSE(settings.hasCompletedOnboarding());

    tablet.pair();
    // The display is to the right of the origin again and no longer to the left. Its 1194×834
    // points at two pixels each give the captured 2388×1668.
    EXPECT_EQ(platform.displays.bounds(virtualDisplay().value().id), (Rect{1512, 0, 1194, 834}));
    EXPECT_EQ(captured().size, panel);
}

TEST_F(FactoryReset, ATabletPairedAfterwardsSurvivesTheNextStart) {
    const auto oldIdentity = identity->current();
    host->factoryReset();
    // The identity announced after the reset has to be the one that was stored. If they differed,
    // the next start would come up as another host than the one the tablet paired with.
    const auto advertised = platform.bonjour.advertised().value().txtRecord.at("deviceId");
    pairAndLeave(tablet);
    start();

    EXPECT_NE(identity->current(), oldIdentity);
    EXPECT_EQ(identity->current(), advertised);
    tablet.visit();
    EXPECT_TRUE(state().isConnected);
}

TEST_F(FactoryReset, DropsAWaitingRequestAndResizesAHeadlessDisplay) {
    unplugMonitor();
    host->setDisplayPreset(DisplayPreset::moreSpace);
    // The tablet has scanned no code, so its visit leaves a request waiting for the user, which
    // the reset has to withdraw along with the setup window.
    tablet.visit();
    host->factoryReset();
    EXPECT_FALSE(state().pendingAuth || setupWindow.isFloating);
    EXPECT_EQ(virtualDisplay().value().mode.size, (Size{1194, 834}));
}

TEST_F(FactoryReset, SettingsThatCouldNotBeRemovedFailTheReset) {
    platform.preferences.isDomainRemovable = false;
    EXPECT_FALSE(host->factoryReset());
    EXPECT_EQ(status(), "Could not erase the stored settings. Reset again.");
}

TEST_F(FactoryReset, SecretsThatCouldNotBeErasedStayInSight) {
    pairAndLeave(tablet);
    platform.secretStore.outage = locked;
    EXPECT_FALSE(host->factoryReset());
    // The keyring stays locked for five seconds and is then open for five more. Even so the
    // message remains and the pairing is still listed and accepted, so the failed reset is not
    // quietly finished later.
    main.advance(5s);
    platform.secretStore.outage.reset();
    main.advance(5s);

    EXPECT_EQ(status(),
              "Could not erase the pairing credentials. Unlock the keyring and reset again.");
    EXPECT_THAT(state().pairedDevices, SizeIs(1));
    EXPECT_TRUE(tablet.connect());
}

TEST_F(FactoryReset, ALedgerThatCouldNotBeStoredIsNoSuccess) {
    auto& store = platform.secretStore;
    // The outage begins in the middle of the reset, so that the erasing succeeds and it is the
    // writing of the ledger that fails.
    store.onChange = [&store] {
        if (store.items.size() == 1) store.writeOutage = locked;  // Only the new identity is in.
    };
    EXPECT_FALSE(host->factoryReset());
    EXPECT_THAT(status(), StartsWith("Cannot access secure pairing credentials: "));
    EXPECT_FALSE(platform.network.listening);
}

}  // namespace
}  // namespace pavo::test
