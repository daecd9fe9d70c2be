/*
 * Checks the ways in which host and tablet find each other: Bonjour, a USB cable played by a
 * usbmux daemon, and a move between two addresses in mid-stream. In the first two the tablet ends
 * up listening and the host dials, so a picture there proves that discovery led to a link.
 */
#include "tests/end_to_end/real_host.h"
#include "tests/support/bonjour_listing.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::test {
namespace {

using Transports = RealHost;

TEST_F(Transports, TheHostAdvertisesItselfAndDialsAPairedTabletThatBonjourFinds) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    restartHost();
    EXPECT_TRUE(until([] {
        const auto found = bonjourListing(/*isResolved=*/true).value_or("");
        return found.find(";9339;") != std::string::npos &&
               found.find("wifiIP=192.0.2.10") != std::string::npos;
    }));
    // The old link must be seen to end first, so that the stream awaited below is one the
    // restarted host has dialled.
    ASSERT_TRUE(until([&] { return tablet.view().hasEnded; }));

    const auto port = tablet.listen();
    // The service record names tablet.local as its host, so that name needs an address record of
    // its own.
    const BackgroundProcess address(
        fmt::format("avahi-publish --address tablet.local {}", TabletNetwork::tabletAddress));
    const BackgroundProcess service(
        fmt::format("avahi-publish --service --host tablet.local Slate _pavoline._tcp {} kind=iPad "
                    "deviceId=test-tablet",
                    port));

    ASSERT_TRUE(streamsTo(tablet));
    EXPECT_EQ(state().connectedEndpoint, fmt::format("{}:{}", TabletNetwork::tabletAddress, port));
    EXPECT_EQ(state().transportType, PavoTransportType::wifi);
}

TEST_F(Transports, TheHostDialsATabletOnTheCableAndNoticesItBeingPulled) {
    TestTablet tablet({.isProMotion = true});
    auto code = controller().pairingPayload();
    // Without the token the code no longer earns admission by itself; coming over the cable has to
    // be enough.
    code.pairingToken.reset();
    tablet.pair(code);
    UsbmuxDaemon daemon(PavoUsbmuxClient::defaultSocketPath);
    // The host asks for port 9339 on the device, and the daemon leads it to the port on which the
    // tablet really listens.
    daemon.attach({.id = 7, .ports = {{9339, tablet.listen()}}});

    ASSERT_TRUE(streamsTo(tablet));
    EXPECT_EQ(await<PavoWelcome>(tablet)->transportType, "USB");
    EXPECT_EQ(await<PavoWelcome>(tablet)->targetFps, 120);

    controller().toggleProMotion();
    EXPECT_EQ(await<PavoPresetChange>(tablet)->targetFps, 60);
    EXPECT_TRUE(state().isConnected);

    daemon.detach(7);
    EXPECT_TRUE(until(
        [&] { return state().statusMessage == "USB disconnected • Awaiting Wi-Fi fallback…"; }));
    // The virtual display outlives the pulled cable while the host waits for another way to the
    // tablet.
    EXPECT_EQ(monitorCount(), 2);
}

TEST_F(Transports, AStreamMovesToAnotherAddressAndBackOnTheSameDisplay) {
    TestTablet tablet({.network = &network});
    ASSERT_TRUE(pairAndStream(tablet));
    // The old link is still streaming when a move begins, so streamsTo alone could succeed too
    // early. The latest welcome has to name the new transport first.
    const auto streamsOver = [&](const char* transport) {
        return until([&] {
                   const auto welcome = tablet.view().last<PavoWelcome>();
                   return welcome && welcome->transportType == transport;
               }) &&
               streamsTo(tablet);
    };

    controller().switchTransport(PavoTransportType::tailscale);
    ASSERT_TRUE(streamsOver("Tailscale"));
    EXPECT_THAT(state().connectedEndpoint,
                testing::StartsWith(TabletNetwork::tabletTailscaleAddress));

    tablet.send(PavoTransportChange{.transportType = "Wi-Fi"});
    ASSERT_TRUE(streamsOver("Wi-Fi"));
    EXPECT_FALSE(state().isExpectingHandover);
    // Still one after two moves: both links took over the existing display.
    EXPECT_EQ(log.count("Virtual display created"), 1);
}

}  // namespace
}  // namespace pavo::test
