/*
 * Checks when the host dials a tablet of its own accord and which address it picks. The fixture
 * pairs one tablet and leaves the host idle, and each test then announces, plugs in or unplugs
 * something to see whether a dial follows. Time is simulated: pauses are found by stepping the
 * clock until the list of dials grows, so they come out in steps of 50 ms, and `never` stands for
 * five minutes without a dial.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct AutoConnect : ControllerTest {
    AutoConnect() {
        // Set ahead of pairing, so that the hello the tablet pairs with already carries the
        // address.
        tablet.hello.tailscaleIP = FakeTablet::tailscaleAddress;
        pairAndLeave(tablet);
    }

    /// How long the host leaves it after its latest dial has failed at once.
    auto pauseAfterFailure() {
        // A dial must have been made before this is called, as `lastOf` throws on an empty list.
        lastOf(dials())->fail(LinkError::Kind::other);
        return timeUntilNextDial();
    }
};

TEST_F(AutoConnect, ListsOnlyTabletsAndDialsNoStranger) {
    const Endpoint somewhere{"192.168.1.99", 9339};
    // Only the last record may be listed. Two of the others call themselves an iPad but carry the
    // host's own device id or Wi-Fi address, and one is a Mac. The listed tablet is still not
    // dialled, because it was never paired.
    platform.bonjour.announce({
        {"Same id", somewhere, {{"kind", "iPad"}, {"deviceId", identity->current()}}},
        {"STUDIO", somewhere, {{"kind", "iPad"}}},
        {"Same address", somewhere, {{"kind", "iPad"}, {"wifiIP", wifiAddress}}},
        {"Another host", somewhere, {{"kind", "Mac"}, {"deviceId", "ada"}}},
        other.service(),
    });
    EXPECT_EQ(timeUntilNextDial(), never);
    ASSERT_THAT(state().discoveredDevices, SizeIs(1));
    EXPECT_EQ(state().discoveredDevices.front().name, "Bob's iPad");
}

TEST_F(AutoConnect, DialsAPairedTabletAtOnceThenAtTheFirstTickAfterFiveSeconds) {
    tablet.advertise();
    EXPECT_EQ(lastOf(dials())->endpoint, tablet.service().endpoint);
    EXPECT_EQ(lastOf(dials())->key.identity, tablet.key->identity);
    // The five seconds end between two ticks, so the dial is seen at the next one, 6s after the
    // failure.
    EXPECT_EQ(pauseAfterFailure(), 6s);

    // A new result does not hurry it.
    lastOf(dials())->fail(LinkError::Kind::other);
    platform.bonjour.announce({tablet.service(), other.service()});
    EXPECT_EQ(timeUntilNextDial(), 6s);
}

TEST_F(AutoConnect, StaysQuietWhenSwitchedOffOrAfterTheUsersDisconnect) {
    host->toggleAutoConnect();
    tablet.advertise();
    plugInTablet();
    main.advance(1min);

    host->disconnect(/*userInitiated=*/true);
    // The switch is on again with the tablet still advertised and plugged in, so from here the
    // user's disconnect alone has to keep the host quiet.
    host->toggleAutoConnect();
    main.advance(1min);
    EXPECT_THAT(dials(), IsEmpty());
}

TEST_F(AutoConnect, LeavesALostTabletItsGraceWindow) {
    tablet.visit();
    tablet.advertise();
    main.advance(1s);
    tablet.loseLink();
    EXPECT_EQ(timeUntilNextDial(), 7s);
}

TEST_F(AutoConnect, ATabletOnTheCableIsDialledThroughTheBridgeEveryTenSeconds) {
    plugInTablet();
    EXPECT_EQ(timeUntilNextDial(), 2500ms);
    tablet.advertise();
    EXPECT_EQ(pauseAfterFailure(), 10s);
    // The tablet advertises an endpoint of its own by now, yet the dial still goes to the loopback
    // end of the bridge.
    EXPECT_EQ(lastOf(dials())->endpoint, (Endpoint{"127.0.0.1", FakeStreamSockets::defaultPort}));
}

TEST_F(AutoConnect, WithAUsbNetworkOnlyAPairedTabletsAddressIsDialled) {
    setUsbNetwork(true);
    plugInTablet();
    // This tablet is not paired here, so neither the cable nor its record may lead to a dial.
    other.advertise();
    EXPECT_EQ(timeUntilNextDial(), never);

    // While the switch is off the announcement sets off no dial. Otherwise that dial could already
    // be in the count that `timeUntilNextDial` starts from, and go unnoticed.
    host->toggleAutoConnect();
    tablet.advertise();
    host->toggleAutoConnect();
    EXPECT_LE(timeUntilNextDial(), 10s);
    EXPECT_EQ(lastOf(dials())->endpoint.host, FakeTablet::usbAddress);
}

TEST_F(AutoConnect, OnlyAHeadlessHostDialsTailscaleAndEachPeerEveryThirtySeconds) {
    setTailnet({{.name = "Abe", .ip = "100.64.0.9", .isOnline = true},
                {.name = "Ada", .ip = FakeTablet::tailscaleAddress, .isOnline = true}});
    EXPECT_EQ(timeUntilNextDial(), never);

    unplugMonitor();
    EXPECT_EQ(timeUntilNextDial(), 2s);
    EXPECT_EQ(pauseAfterFailure(), 30s);
    // Goes over the whole list, since Abe is online too but belongs to no paired tablet, and his
    // address must not turn up in between.
    for (const auto& dial : dials()) EXPECT_EQ(dial->endpoint.host, FakeTablet::tailscaleAddress);
}

TEST_F(AutoConnect, AHeadlessHostDialsNoPeerOfAStoppedTailnet) {
    const std::vector<PavoTailscalePeer> tailnet{
        {.name = "Ada", .ip = FakeTablet::tailscaleAddress, .isOnline = true}};
    setTailnet(tailnet);
    // The peer is still listed as online, so only the stopped state of the tailnet can rule it
    // out.
    stopTailnet(tailnet);
    unplugMonitor();
    EXPECT_EQ(timeUntilNextDial(), never);
}

}  // namespace
}  // namespace pavo::test
