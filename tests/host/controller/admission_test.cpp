/*
 * Checks on what grounds a tablet gets in: a scanned code, the token of an earlier welcome, a
 * trusted cable, or a link that the host dialled itself. Fake tablets visit a host on fake
 * platform services, and the tests read the messages on the link and the host's state. A tablet
 * without such grounds mostly becomes a pending request for the user, while a bad panel or a
 * failing keyring closes the link.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

using Admission = ControllerTest;

TEST_F(Admission, TheCodeEarnsAWelcomeThenAKeyThenAStream) {
    tablet.scanCode();
    tablet.visit();

    const auto messages = tablet.link->sentMessages();
    // Both order and number are fixed here: the new key has to go out before the stream is
    // declared ready, and nothing else may be sent.
    ASSERT_THAT(messages, ElementsAre(testing::VariantWith<PavoWelcome>(testing::_),
                                      testing::VariantWith<PavoCredentialRotate>(testing::_),
                                      testing::VariantWith<PavoStreamReady>(testing::_)));
    const auto welcome = std::get<PavoWelcome>(messages.front());
    // The session's id and token are taken from the message itself, so only the other fields are
    // really compared; value() still throws if the token is missing.
    EXPECT_EQ(welcome, (PavoWelcome{.sessionId = welcome.sessionId,
                                    .hostName = "Studio",
                                    .chosenCodec = "hevc",
                                    .targetWidth = 2388,
                                    .targetHeight = 1668,
                                    .targetFps = 60,
                                    .audioEnabled = true,
                                    .sessionToken = welcome.sessionToken.value(),
                                    .transportType = "Wi-Fi",
                                    .macWifiIP = wifiAddress,
                                    .displayMode = "extend",
                                    .activeDisplayIndex = 2,
                                    .displayPosition = "right",
                                    .isHeadless = false}));
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(state().connectedEndpoint, "192.168.1.20:50123");
    EXPECT_THAT(state().pairedDevices, ElementsAre(PairedDevice{"ada", "Ada's iPad"}));
}

TEST_F(Admission, TheTokenOfAWelcomeAdmitsItsTabletAndNoOther) {
    pairAndLeave(tablet);
    const auto token = tablet.hello.authToken;
    start();
    tablet.visit();
    EXPECT_TRUE(state().isConnected);
    EXPECT_EQ(tablet.hello.authToken, token);

    host->disconnect();
    // The token is genuine but was issued to another device, so its bearer has to wait for the
    // user like any stranger.
    other.hello.authToken = token;
    other.visit();
    EXPECT_TRUE(state().pendingAuth && !state().isConnected);
}

TEST_F(Admission, ACodeServesNoLongerOnceUsedRefreshedOrOld) {
    // Each of these runs after the other tablet has scanned, so the code was good when read and is
    // then spoilt by use, by renewal or by age, one second past 15 minutes.
    const std::function<void()> spoilers[]{
        [&] {
            tablet.scanCode();
            tablet.visit();
        },
        [&] { host->renewPairingToken(); },
        [&] { main.advance(15min + 1s); },
    };
    for (const auto& spoil : spoilers) {
        other.scanCode();
        spoil();
        // The first spoiler leaves a tablet connected; ending that session lets the other one meet
        // a free host in each round.
        host->disconnect(/*userInitiated=*/true);
        other.visit();
        EXPECT_TRUE(state().pendingAuth && !state().isConnected);
        // Clears the request, so that the one found in the next round must come from that round's
        // own visit.
        host->rejectPendingAuth();
    }
}

TEST_F(Admission, ACableAdmitsAStrangerOnlyWhileThatIsAllowed) {
    setUsbNetwork(true);
    tablet.visit(FakeTablet::usbAddress);
    // No code was scanned, so the cable alone earned this welcome, and with it 120 frames a second
    // where Wi-Fi got 60.
    EXPECT_EQ(lastOf(tablet.received<PavoWelcome>()).targetFps, 120);

    host->disconnect();
    host->setAutoTrustUSB(false);
    // A tablet not seen before is needed here, since the first has already been admitted.
    other.visit(FakeTablet::usbAddress);
    EXPECT_TRUE(state().pendingAuth && !state().isConnected);
}

TEST_F(Admission, AHeadlessHostAdmitsOverACableOnlyThoseItDialled) {
    host->setAutoTrustUSB(false);
    setUsbNetwork(true);
    unplugMonitor();
    other.visit(FakeTablet::usbAddress);
    EXPECT_FALSE(state().isConnected);

    // Dialling is the user's own choice of device, so it admits the tablet although cables as such
    // are no longer trusted.
    host->connectViaUsbCable({.deviceId = 1, .name = "iPad"});
    tablet.answer();
    tablet.sayHello();
    EXPECT_TRUE(state().isConnected);
    EXPECT_EQ(lastOf(tablet.received<PavoWelcome>()).isHeadless, true);
}

TEST_F(Admission, AnUnsupportedPanelIsTurnedAwayWithoutAWord) {
    tablet.scanCode();
    // One pixel wider than the panel welcomed in the first test. The code is valid, so the size
    // alone causes the refusal.
    tablet.hello.pixelWidth = 2389;
    tablet.visit();
    EXPECT_TRUE(tablet.link->isClosed());
    EXPECT_THAT(tablet.link->sent(), IsEmpty());
    EXPECT_EQ(status(), "Peer requested unsupported display dimensions");
}

TEST_F(Admission, APairingThatCannotBeStoredIsRefused) {
    for (auto* outage : {&platform.secretStore.writeOutage, &platform.secretStore.outage}) {
        *outage = locked;
        keychain->remove("mac.trusted");  // Fails, and so makes the next read ask the keyring.
        tablet.scanCode();
        tablet.visit();
        // The rejection is the only message: no welcome may go out before the pairing is stored,
        // or the tablet would hold a token that the host does not know.
        EXPECT_THAT(tablet.link->sentMessages(),
                    ElementsAre(PavoControlMessage(
                        PavoAuthReject{"Mac Keychain unavailable — could not save pairing"})));
        EXPECT_TRUE(tablet.link->isClosed());
        EXPECT_EQ(status(), "Could not save pairing securely");
        outage->reset();
    }
}

TEST_F(Admission, NothingIsHeededWhileTheChecksAreUnderWay) {
    pairAndLeave(tablet);
    tablet.connect();

    // The network's thread does not wait for the main one, which here is busy with the keyring.
    int probes = 0;
    // Runs in the midst of the host's own keyring changes, when the hello has been taken but not
    // yet answered, and slips a stats packet in.
    platform.secretStore.onChange = [&] {
        // Once the welcome is out, stats are legitimate and would be counted, so the probing stops
        // there.
        if (!tablet.received<PavoWelcome>().empty()) return;
        ++probes;
        tablet.link->feed(PavoPacket{.type = PavoPacketType::stats,
                                     .payload = PavoStatsEvent{.fps = 99}.encodeForWire()});
    };
    tablet.hello.authToken = state().activeQRPairingToken;
    // An unknown device with a live code makes the host store a new pairing, and that sets off the
    // probes.
    tablet.hello.deviceId = "new";
    tablet.sayHello();
    // The hook refers to locals of this test, so it must not outlive them.
    platform.secretStore.onChange = nullptr;

    // Guards against a hollow success in which the hook never ran before the welcome.
    EXPECT_GE(probes, 2);
    EXPECT_TRUE(state().isConnected);
    // A packet heeded too early would have left 99 here.
    EXPECT_EQ(state().currentFps, 0);
}

TEST_F(Admission, ASecondHelloThatFailsTakesAwayPictureAndInput) {
    tablet.pair();
    tablet.awaitPicture();
    tablet.hello.authToken = "wrong";
    tablet.sayHello();
    // The tap uses the same link that was admitted before, so the empty event list below shows
    // that the earlier admission no longer counts.
    tablet.tap();
    EXPECT_TRUE(state().pendingAuth);
    EXPECT_FALSE(state().isConnected || platform.screenCapture.isOpen());
    EXPECT_THAT(platform.inputSink.mouseEvents.copy(), IsEmpty());
}

}  // namespace
}  // namespace pavo::test
