/*
 * Checks how a stream moves from one transport to another. While one runs, `switchTransport` tells
 * the tablet an address and opens a window in which a new link is expected; the old link closes
 * once the tablet has said hello on the new one, and the display is kept. Where the cable offers
 * no USB network, the host itself dials through the bridge. Without a stream, `switchTransport`
 * dials an address that was found or remembered, or says that there is none.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using enum PavoTransportType;

struct Handover : ControllerTest {
    // Auto-connect is on by default, so this turns it off and leaves the dials to the handover
    // alone.
    Handover() { host->toggleAutoConnect(); }

    // Measured from the moment of the call, and zero when no window is open.
    auto timeUntilWindowCloses() {
        return timeUntil([&] { return !state().isExpectingHandover; });
    }
};

TEST_F(Handover, TheUsersSwitchMovesTheStreamOntoTheSameDisplay) {
    setUsbNetwork(true);
    tablet.pair();
    // Kept separately, because `tablet.link` becomes the new link with the visit below.
    const auto oldLink = tablet.link;
    host->switchTransport(usb);
    EXPECT_EQ(status(), "Switching to USB…");
    EXPECT_THAT(tablet.received<PavoTransportChange>(),
                ElementsAre(PavoTransportChange{"USB", usbAddress, 9339, "user_switch"}));

    tablet.visit(FakeTablet::usbAddress);
    EXPECT_TRUE(oldLink->isClosed());
    EXPECT_FALSE(state().isExpectingHandover);
    EXPECT_EQ(state().transportType, usb);
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(platform.displays.displaysCreated, 1);
}

TEST_F(Handover, TheNewLinkInheritsNoAdmission) {
    tablet.pair();
    tablet.awaitPicture();
    host->switchTransport(tailscale);
    // A link that comes in through the window has not said hello yet. Its tap and its quality
    // request must have no effect, and no sound may be sent to it, although the stream it might
    // replace was admitted.
    other.connect(FakeTablet::tailscaleAddress);
    other.tap();
    other.send(PavoQualityChange{"fast"});
    platform.soundCapture.play();
    EXPECT_THAT(other.link->sent(), IsEmpty());
    EXPECT_THAT(platform.inputSink.mouseEvents.copy(), IsEmpty());
}

TEST_F(Handover, TheWindowLastsEightSecondsFromTheLatestRequest) {
    tablet.pair();
    // The stream is on Wi-Fi already, so there is nothing to wait for.
    host->switchTransport(wifi);
    EXPECT_FALSE(state().isExpectingHandover);

    host->switchTransport(tailscale);
    main.advance(5s);
    host->switchTransport(tailscale);
    // Five seconds of the first window are gone, so 3s would be left if the second request had not
    // started it afresh.
    EXPECT_EQ(timeUntilWindowCloses(), 8s);
    // The window has just closed, so a second tablet is turned away at once and the stream goes
    // on.
    other.connect();
    EXPECT_TRUE(other.link->isClosed() && state().isConnected);
}

TEST_F(Handover, ALostCableReplacesTheWindowWithItsOwn) {
    setUsbNetwork(true);
    tablet.pair(FakeTablet::usbAddress);
    host->switchTransport(wifi);
    main.advance(7s);
    tablet.loseLink();
    // Only 1s of the switch's eight was left, so 6s can only be the window that the loss itself
    // opens.
    EXPECT_EQ(timeUntilWindowCloses(), 6s);
}

TEST_F(Handover, ATabletThatAsksIsToldTheAddressIfThereIsOne) {
    tablet.pair();
    tablet.send(PavoTransportChange{"wi-fi"});
    EXPECT_FALSE(state().isExpectingHandover);
    tablet.send(PavoTransportChange{"Tailscale"});
    tablet.send(PavoTransportChange{"USB"});
    tablet.send(PavoTransportChange{"VPN"});
    // Only the last request is answered. This test sets up neither a tailnet nor a USB network, so
    // there is no address to tell for those two, while VPN gets the Wi-Fi address.
    EXPECT_THAT(tablet.received<PavoTransportChange>(),
                ElementsAre(PavoTransportChange{"VPN", wifiAddress, 9339, "mac_handover_target"}));
    EXPECT_EQ(timeUntilWindowCloses(), 8s);
}

TEST_F(Handover, WithoutAUsbNetworkEitherSidesWishGoesThroughTheBridge) {
    tablet.pair();
    host->switchTransport(usb);
    EXPECT_EQ(status(), "No USB cable detected. Plug in USB-C cable and try again.");
    plugInTablet();

    const std::function<void()> wishes[]{[&] { host->switchTransport(usb); },
                                         [&] { tablet.send(PavoTransportChange{"USB"}); }};
    for (const auto& wish : wishes) {
        wish();
        // Unlike a switch over a USB network, the old link closes before the new one is up. The
        // display outlives the gap, as the count of 1 after the loop shows.
        EXPECT_TRUE(tablet.link->isClosed());
        tablet.answer();
        tablet.sayHello();
        EXPECT_EQ(tablet.link->endpoint.host, "127.0.0.1");
        EXPECT_TRUE(state().isConnected && platform.streamSockets.isListening());
        // Brings the tablet back to Wi-Fi, so that the second wish starts from the same state as
        // the first.
        host->switchTransport(wifi);
        tablet.visit();
    }
    EXPECT_EQ(platform.displays.displaysCreated, 1);
}

TEST_F(Handover, WithoutAStreamItSaysWhatIsOutOfReach) {
    host->switchTransport(wifi);
    EXPECT_THAT(status(), StartsWith("Unable to switch to Wi-Fi: iPad not detected on Wi-Fi."));
    host->switchTransport(tailscale);
    EXPECT_EQ(status(), "Unable to switch to Tailscale: iPad Tailscale IP not detected.");
    pairAndLeave(tablet);
    host->switchTransport(usb);
    EXPECT_EQ(status(), "No USB device detected. Please connect a USB cable.");
    EXPECT_THAT(dials(), IsEmpty());
}

TEST_F(Handover, WithoutAStreamItDialsWhatIsFoundOrElseTheLastTablet) {
    const auto dialledFor = [&](PavoTransportType target) {
        host->switchTransport(target);
        return lastOf(dials())->endpoint.host;
    };
    // These differ from the addresses expected at the end of the test, which tells a remembered
    // address from a found one.
    tablet.hello.wifiIP = "192.168.1.21";
    tablet.hello.tailscaleIP = "100.64.0.21";
    pairAndLeave(tablet);
    EXPECT_EQ(dialledFor(tailscale), "100.64.0.21");
    EXPECT_EQ(dialledFor(wifi), "192.168.1.21");

    // Now each transport has something to be found, and that goes before what the last tablet
    // said. The first service gives no kind, but its link-local address is enough to reach it over
    // the cable.
    platform.bonjour.announce({{"A cabled iPad", {"169.254.7.9", 9339}, {}}, other.service()});
    setTailnet({{.name = "Bob", .ip = "100.64.0.9", .isOnline = true}});
    EXPECT_EQ(dialledFor(usb), "169.254.7.9");
    EXPECT_EQ(lastOf(dials())->interfaces, Network::Interfaces::wiredOnly);
    EXPECT_EQ(dialledFor(tailscale), "100.64.0.9");
    EXPECT_EQ(dialledFor(wifi), FakeTablet::wifiAddress);
}

}  // namespace
}  // namespace pavo::test
