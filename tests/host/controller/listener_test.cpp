/*
 * Checks how the host makes itself reachable and how it treats those who arrive. Network
 * interfaces, the Tailscale command's output and the listener's failure are changed under a
 * running host, and the hand-moved clock measures how soon the advertised record and the state
 * follow. The rest concerns incoming links: their transport is told from the address, and only one
 * of them can hold the slot.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct HostListener : ControllerTest {
    using Interfaces = FakeNetworkInterfaces;

    // Throws when nothing is advertised, which fails the test at once. The record is a copy, so
    // callers can use [] on it without changing the fake.
    TxtRecord advertised() const { return platform.bonjour.advertised().value().txtRecord; }
};

TEST_F(HostListener, AdvertisesItselfAndFollowsItsWifiAddress) {
    EXPECT_EQ(platform.network.listening.value().port, 9339);
    EXPECT_EQ(platform.bonjour.advertised(), (BonjourService{"Studio",
                                                             "_pavoline._tcp",
                                                             9339,
                                                             {{"kind", "Mac"},
                                                              {"wifiIP", wifiAddress},
                                                              {"port", "9339"},
                                                              {"deviceId", identity->current()}}}));

    platform.networkInterfaces.set({Interfaces::wifi("10.0.0.5")});
    EXPECT_EQ(timeUntil([&] { return advertised()["wifiIP"] == "10.0.0.5"; }), 2s);
    EXPECT_EQ(host->pairingPayload().wifiIP, "10.0.0.5");
}

TEST_F(HostListener, AUsbAddressIsAdvertisedAtOnceAndWithdrawnAtTheThirdReading) {
    // Each step lasts one reading of two seconds. Two misses in a row are not enough to withdraw
    // the address, and the reading after them that finds it starts the count afresh, so the later
    // single miss does not become the third.
    for (const bool isUp : {true, false, false, true, false, true}) {
        setUsbNetwork(isUp);
        main.advance(2s);
        // The state follows each reading at once; only the advertisement lags behind.
        EXPECT_EQ(state().myUsbIP.has_value(), isUp);
        EXPECT_EQ(advertised()["usbIP"], usbAddress);
    }
    setUsbNetwork(false);
    // Three readings at two seconds each.
    EXPECT_EQ(timeUntil([&] { return !advertised().contains("usbIP"); }), 6s);
}

TEST_F(HostListener, TheTailscaleAddressOutlastsAFailedCommandButNotAStoppedNode) {
    const std::vector<PavoTailscalePeer> tailnet{
        {.name = "Ada", .ip = FakeTablet::tailscaleAddress, .isOnline = true}};
    setTailnet(tailnet);
    // Empty output stands for a command that failed. It says nothing about the node, so the peers
    // are cleared while the host's own address is kept.
    platform.programs.setOutput("");
    main.advance(4s);
    await([&] { return state().tailscalePeers.empty(); });
    EXPECT_EQ(state().myTailscaleIP, tailscaleAddress);

    setTailnet(tailnet);
    // This time the command answers and reports a stopped node, so the address goes too, and with
    // it the way to switch to Tailscale from either side.
    stopTailnet(tailnet);
    EXPECT_THAT(state().tailscalePeers, IsEmpty());
    EXPECT_FALSE(host->pairingPayload().tailscaleIP);
    host->switchTransport(PavoTransportType::tailscale);
    EXPECT_EQ(status(), "Unable to switch to Tailscale: iPad Tailscale IP not detected.");

    tablet.pair();
    EXPECT_FALSE(lastOf(tablet.received<PavoWelcome>()).macTailscaleIP);
    tablet.send(PavoTransportChange{"Tailscale"});
    EXPECT_THAT(tablet.received<PavoTransportChange>(), IsEmpty());
}

TEST_F(HostListener, APortThatIsTakenIsTriedUntilItIsFree) {
    platform.network.listenFailure = "Address already in use";
    start();
    main.advance(3s);
    EXPECT_EQ(status(), "Network listener failed (Address already in use) — retrying…");
    // Nothing is advertised while there is no port to connect to.
    EXPECT_FALSE(platform.bonjour.advertised());

    platform.network.listenFailure.reset();
    EXPECT_EQ(timeUntil([&] { return status() == ready; }), 1500ms);
    EXPECT_TRUE(platform.bonjour.advertised() && tablet.connect());
}

TEST_F(HostListener, DoesNotListenWithoutAUsableKey) {
    // With the clock moved by two days the stored key is no longer accepted, and the host then
    // opens no port at all.
    main.shiftWallTime(-48h);
    start();
    EXPECT_EQ(status(), "Pairing expired. Scan the Mac QR code on the iPad again.");
    EXPECT_FALSE(platform.network.listening);
}

TEST_F(HostListener, APeersAddressTellsItsTransport) {
    using enum PavoTransportType;
    const auto transportOf = [&](const std::string& address) {
        // Frees the only slot, as the next connection would otherwise be turned away.
        host->disconnect();
        tablet.connect(address);
        return state().transportType;
    };
    EXPECT_EQ(transportOf("100.101.102.103"), tailscale);
    EXPECT_EQ(transportOf("127.0.0.1"), wifi);
    // The same address is read in two ways: it counts as USB only while the host has a USB network
    // itself.
    EXPECT_EQ(transportOf(FakeTablet::usbAddress), wifi);
    setUsbNetwork(true);
    EXPECT_EQ(transportOf(FakeTablet::usbAddress), usb);
}

TEST_F(HostListener, TheOneSlotIsNotGivenAwayWhileItIsTaken) {
    tablet.scanCode();
    // Connected but without a hello yet: the slot is already taken at this stage, and not only
    // once the stream runs.
    tablet.connect();
    other.connect("192.168.1.66");
    EXPECT_TRUE(other.link->isClosed());

    tablet.sayHello();
    other.connect("192.168.1.66");
    EXPECT_TRUE(other.link->isClosed());
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(state().connectedEndpoint, "192.168.1.20:50123");
}

}  // namespace
}  // namespace pavo::test
