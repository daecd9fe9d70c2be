/*
 * Checks what plugging and pulling cables does to a stream, which may run through a bridge over
 * the cable, over the cable's network, or over Wi-Fi. Pulling the cable of a bridged stream opens
 * a window of six seconds, during which the virtual display is kept for the tablet's return. Other
 * cables must leave the stream alone.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Usb : ControllerTest {
    Usb() { host->toggleAutoConnect(); }

    // The device must be plugged in first, since it is picked from the host's list. The host then
    // dials, and the tablet answers that dial before it says hello.
    void streamThroughBridge() {
        plugInTablet(1);
        host->connectViaUsbCable(state().usbDevices.front());
        tablet.answer();
        tablet.sayHello();
        ASSERT_TRUE(state().isConnected);
    }
};

TEST_F(Usb, APulledCableWaitsSixSecondsForAnotherTransport) {
    streamThroughBridge();
    unplug(1);
    EXPECT_EQ(status(), "USB disconnected • Awaiting Wi-Fi fallback…");
    EXPECT_FALSE(platform.streamSockets.isListening());

    EXPECT_EQ(timeUntil([&] { return !virtualDisplay(); }), 6s);
    EXPECT_EQ(status(), "Connection lost: USB cable detached");
    EXPECT_FALSE(state().isExpectingHandover);
}

TEST_F(Usb, ATabletThatFallsBackToWifiKeepsItsDisplay) {
    streamThroughBridge();
    unplug(1);
    main.advance(5s);
    tablet.visit();
    EXPECT_FALSE(state().isExpectingHandover);
    // Runs well past the end of the six-second window, which must no longer touch the stream that
    // took over at five seconds.
    main.advance(10s);
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(platform.displays.displaysCreated, 1);
    EXPECT_EQ(encoded().expectedFps, 60);
}

TEST_F(Usb, TheFallbackWindowEndsEvenIfTheHostHasDialledMeanwhile) {
    streamThroughBridge();
    unplug(1);
    host->dialHost(FakeTablet::wifiAddress, 9339, "iPad", PavoTransportType::wifi);
    tablet.answer();
    tablet.sayHello();

    EXPECT_EQ(timeUntil([&] { return !state().isExpectingHandover; }), 6s);
    other.connect();
    // With the window over, a newcomer is turned away again instead of being taken for the
    // returning tablet.
    EXPECT_TRUE(other.link->isClosed());
    EXPECT_EQ(status(), streaming);
}

TEST_F(Usb, AnotherDevicesCableDoesNotEndABridgedStream) {
    streamThroughBridge();
    plugInTablet(2);
    unplug(2);
    EXPECT_TRUE(state().isConnected);
}

TEST_F(Usb, OnlyACableThatWasThereFirstCanCarryANetworkLink) {
    setUsbNetwork(true);
    plugInTablet(1);
    tablet.pair(FakeTablet::usbAddress);
    // This cable arrives after the link was made and so cannot be carrying it; pulling it changes
    // nothing, whereas pulling cable 1 ends the stream.
    plugInTablet(2);
    unplug(2);
    EXPECT_TRUE(state().isConnected);
    unplug(1);
    EXPECT_FALSE(state().isConnected);
}

TEST_F(Usb, NoCableEndsAWifiStream) {
    plugInTablet();
    tablet.pair();
    unplug();
    EXPECT_TRUE(state().isConnected);
}

TEST_F(Usb, ANewCableLiftsTheUsersDisconnectAndItsAddressIsAwaited) {
    host->disconnect(/*userInitiated=*/true);
    plugInTablet();
    EXPECT_FALSE(state().userDisconnectedManually);
    EXPECT_EQ(status(), "USB device connected: iPad Pro (Kabel USB)");

    tablet.pair();  // While it streams, nothing else reads the addresses.
    main.advance(2s);
    setUsbNetwork(true);
    // The address appears two seconds after the cable and is found one second later, so the host
    // keeps looking instead of checking once.
    EXPECT_EQ(timeUntil([&] { return state().myUsbIP == usbAddress; }), 1s);
}

TEST_F(Usb, ABridgeWithoutAPortDialsNothing) {
    platform.streamSockets.setListenerPort(std::nullopt);
    host->connectViaUsbCable({.deviceId = 1});
    EXPECT_EQ(status(), "Failed to establish USB connection");
    EXPECT_THAT(dials(), IsEmpty());
}

TEST_F(Usb, TheAdviceToOpenTheAppOutlivesTheConnectionError) {
    platform.streamSockets.listenForReal();
    plugInTablet();
    host->connectViaUsbCable(state().usbDevices.front());
    // The tablet never answers here, so the host's dial is handed to it by hand to give loseLink()
    // something to end.
    tablet.link = lastOf(dials());

    const auto client = connectToLoopback(tablet.link->endpoint.port);
    ASSERT_TRUE(client);
    // An empty read is the end of the stream: the bridge has closed the client's connection.
    ASSERT_EQ(readUpTo(*client, 1), "");
    tablet.loseLink();
    EXPECT_EQ(status(),
              "Open the Pavoline app on your iPad (screen awake), then try connecting again.");
}

}  // namespace
}  // namespace pavo::test
