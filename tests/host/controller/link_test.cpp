/*
 * Follows a link from its start to its loss, with time moved by hand. Before a stream runs, a
 * watchdog cuts the link off and a loss is merely an error. After that, a loss keeps the virtual
 * display for six seconds, so that a returning tablet finds it again.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using HostLink = ControllerTest;

TEST_F(HostLink, IsCutOffWhenItGetsNoStreamInTime) {
    // Without this network the USB address would count as Wi-Fi and get the longer limit.
    setUsbNetwork(true);
    for (const auto& [address, limit] : {std::pair{FakeTablet::usbAddress, 6s},
                                         {FakeTablet::wifiAddress, 30s},
                                         {FakeTablet::tailscaleAddress, 30s}}) {
        tablet.connect(address);
        EXPECT_EQ(timeUntilClosed(tablet), limit) << address;
        EXPECT_EQ(status(), "Pairing timed out. Scan the current Mac QR code on iPad.");
    }
}

TEST_F(HostLink, HasItsOwnWatchdogAndOutlivesTheEndOfTheOneBefore) {
    host->dialHost("192.168.1.99", 9339, "Nobody", PavoTransportType::wifi);
    main.advance(20s);
    tablet.connect();
    EXPECT_TRUE(lastOf(dials())->isClosed());
    // A watchdog carried over from the dialled link would have only 10 of its 30 seconds left.
    EXPECT_EQ(timeUntilClosed(tablet), 30s);
}

TEST_F(HostLink, ALossBeforeTheStreamIsJustAnError) {
    tablet.connect();
    tablet.loseLink();
    EXPECT_EQ(status(), "Connection error: Connection reset by peer");
    EXPECT_EQ(state().connectedEndpoint, "");
}

TEST_F(HostLink, ALostStreamsDisplayIsHeldForSixSeconds) {
    tablet.pair();
    tablet.loseLink();
    EXPECT_EQ(status(), "Connection lost • Display held for 6s…");
    EXPECT_FALSE(state().isConnected || platform.screenCapture.isOpen());
    EXPECT_THAT(platform.power.held, IsEmpty());

    // A monitor that appears during the hold must neither end nor prolong it.
    platform.displays.plug({-800, 0, 800, 600});
    EXPECT_EQ(timeUntil([&] { return !virtualDisplay(); }), 6s);
    EXPECT_EQ(status(), "Connection lost: Connection reset by peer");
}

TEST_F(HostLink, ATabletThatIsBackInTimeFindsItsDisplay) {
    tablet.pair();
    tablet.link->finish();
    main.advance(5900ms);
    // Connecting is enough to stop the hold: the hello follows 6.9 seconds after the loss, past
    // the six-second limit.
    tablet.connect();
    main.advance(1s);
    tablet.sayHello();
    main.advance(1min);
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(platform.displays.displaysCreated, 1);
}

TEST_F(HostLink, TheUsersDisconnectHoldsNothing) {
    tablet.pair();
    host->disconnect(/*userInitiated=*/true);
    EXPECT_FALSE(virtualDisplay() || platform.compression.hasSession());
    EXPECT_TRUE(tablet.link->isClosed());
    main.advance(10s);
    EXPECT_EQ(status(), "Disconnected");
}

}  // namespace
}  // namespace pavo::test
