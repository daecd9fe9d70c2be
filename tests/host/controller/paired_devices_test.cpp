/*
 * Checks the list of paired tablets and what removing one of them does to keys, stored names and
 * addresses, and running links. The keys are kept in a secret store and the names in the settings,
 * so the two can disagree or fail separately, and several tests bring that about. A removal has to
 * reach the store first; only then do names and streams follow.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using PairedDevices = ControllerTest;

TEST_F(PairedDevices, AreListedByNameInAnyCase) {
    FakeTablet third(*this, "zed", "alpha");
    for (auto* peer : {&other, &third, &tablet}) pairAndLeave(*peer);
    auto names = settings.pairedDeviceNames();
    // The pairing stays while its name is lost, so the tablet is listed under the fallback "iPad".
    names.erase("ada");
    settings.setPairedDeviceNames(names);

    // The names were changed behind the host's back, so it has to read them again.
    host->reloadPairedDevices();
    // Plain byte order would put "Bob's iPad" first, as capitals sort before small letters.
    EXPECT_THAT(state().pairedDevices,
                ElementsAre(PairedDevice{"zed", "alpha"}, PairedDevice{"bob", "Bob's iPad"},
                            PairedDevice{"ada", "iPad"}));
}

TEST_F(PairedDevices, RemovalForgetsAllOfATabletAndEndsOnlyItsOwnStream) {
    other.hello.tailscaleIP = FakeTablet::tailscaleAddress;
    pairAndLeave(other);
    ASSERT_THAT(settings.pairedTailscaleIPs(), SizeIs(1));
    tablet.pair();

    // The tablet that is streaming is the other one, so its stream must go on.
    host->removePairedDevice("bob");
    EXPECT_TRUE(state().isConnected);
    EXPECT_THAT(settings.pairedTailscaleIPs(), IsEmpty());
    EXPECT_EQ(settings.pairedDeviceNames(), (TextMap{{"ada", "Ada's iPad"}}));

    host->removePairedDevice("ada");
    main.runUntilIdle();
    EXPECT_EQ(status(), "Device removed");
    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_THAT(state().pairedDevices, IsEmpty());
    // Neither can even connect, since both keys were removed.
    EXPECT_FALSE(tablet.connect() || other.connect());
}

TEST_F(PairedDevices, ALinkThatShowedItsKeyJustBeforeTheRemovalIsToldItsPairingHasEnded) {
    const std::string reason = "Pairing expired. Scan the Mac QR code again.";
    pairAndLeave(tablet);
    setUsbNetwork(true);
    ASSERT_TRUE(tablet.connect(FakeTablet::usbAddress));  // Where any hello would be trusted.

    host->removePairedDevice("ada");
    // The link was accepted while the key still counted, so the hello has to be checked again. The
    // tablet gets the reason as its only message, and the link closes 300 ms later.
    tablet.sayHello();
    EXPECT_EQ(timeUntilClosed(tablet), 300ms);
    EXPECT_THAT(tablet.link->sentMessages(),
                ElementsAre(PavoControlMessage(PavoAuthReject{reason})));
    EXPECT_EQ(status(), reason);
    EXPECT_THAT(state().pairedDevices, IsEmpty());
}

TEST_F(PairedDevices, AnEndlessNameIsCutShort) {
    tablet.hello.deviceName = std::string(1'000'000, 'W');
    tablet.pair();
    EXPECT_THAT(state().pairedDevices, ElementsAre(PairedDevice{"ada", std::string(255, 'W')}));
}

TEST_F(PairedDevices, ARemovalThatCannotBeStoredChangesNothing) {
    tablet.pair();
    platform.secretStore.writeOutage = locked;
    host->removePairedDevice("ada");
    EXPECT_EQ(status(), "Could not remove the device");
    // The failed write comes before any other step, so the stream and the name are untouched.
    EXPECT_TRUE(state().isConnected);
    EXPECT_THAT(settings.pairedDeviceNames(), SizeIs(1));
}

TEST_F(PairedDevices, ARemovalThatLeavesTheKeysBehindSaysSo) {
    tablet.pair();
    auto& store = platform.secretStore;
    store.onChange = [&store, writes = 0]() mutable {
        // Starts the outage at the second change of the store, so the removal gets under way but
        // cannot be completed.
        if (++writes > 1) store.writeOutage = locked;
    };
    host->removePairedDevice("ada");
    main.advance(10s);
    EXPECT_EQ(status(), "Could not update pairing credentials");
    // The stream ends even though keys were left behind, and the error is still shown ten seconds
    // later.
    EXPECT_TRUE(tablet.link->isClosed());
}

}  // namespace
}  // namespace pavo::test
