/*
 * Checks dials made on request, either to a given address or to a discovered device: the status
 * they show, the keys they offer and the network they use. A dial passes from the open link to the
 * tablet's answer and then to its hello. Until the hello, a TLS failure moves the host on to its
 * next key, so `dials()` holds one link for each key tried.
 */
#include "tests/host/controller/controller_test.h"

namespace pavo::test {
namespace {

struct Dialling : ControllerTest {
    void dial(std::optional<std::string> deviceId = std::nullopt, std::uint16_t port = 9339) {
        host->dialHost("10.8.0.2", port, "iPad", PavoTransportType::vpn, std::move(deviceId));
    }

    // Fails the latest link and then runs the main queue, so that a further try with the next key
    // is already in `dials()` when this returns.
    void failDial(LinkError::Kind kind) {
        lastOf(dials())->fail(kind, "No");
        main.runUntilIdle();
    }

    // Gives one identity per link in the order of dialling, so a key offered twice shows up twice.
    std::vector<std::string> keysOffered() const {
        std::vector<std::string> identities;
        for (const auto& link : dials()) identities.push_back(link->key.identity);
        return identities;
    }
};

TEST_F(Dialling, LeadsToAStream) {
    pairAndLeave(tablet);
    dial("ada");
    EXPECT_EQ(status(), "Connecting to iPad (10.8.0.2:9339)…");
    tablet.answer();
    EXPECT_EQ(status(), "Handshake with iPad…");
    tablet.sayHello();
    EXPECT_EQ(status(), streaming);
    EXPECT_EQ(lastOf(tablet.received<PavoWelcome>()).transportType, "VPN");
}

TEST_F(Dialling, OffersOneKeyAfterAnotherUntilNoneIsLeft) {
    pairAndLeave(tablet);
    pairAndLeave(other);
    dial();
    // Without a device id the keys of both paired tablets are tried, and last the one under the
    // host's own identity. The third refusal leaves nothing to offer, so no fourth link follows
    // and the error is shown.
    for (int refusal = 0; refusal < 3; ++refusal) failDial(LinkError::Kind::tls);
    EXPECT_THAT(keysOffered(),
                ElementsAre(tablet.key->identity, other.key->identity, identity->current()));
    EXPECT_EQ(status(), "Connection error: No");
}

TEST_F(Dialling, OnlyARefusedKeyIsWorthAnotherTry) {
    pairAndLeave(tablet);
    pairAndLeave(other);
    dial("bob");
    failDial(LinkError::Kind::other);
    EXPECT_THAT(keysOffered(), ElementsAre(other.key->identity));

    dial("bob");
    other.answer();
    other.sayHello();
    // After the hello the same TLS failure is a lost connection and not a refused key. The count
    // stays at two, one link from each `dial`.
    failDial(LinkError::Kind::tls);
    EXPECT_THAT(dials(), SizeIs(2));
    EXPECT_EQ(status(), "Connection lost • Display held for 6s…");
}

TEST_F(Dialling, SaysWhyItCannotBegin) {
    // A port of 0 fails before any link is made, so `dials()` stays empty.
    dial(std::nullopt, 0);
    EXPECT_EQ(status(), "Could not create secure connection");
    main.shiftWallTime(-48h);
    dial();
    EXPECT_EQ(status(), "Pairing expired. Scan the Mac QR code on the iPad again.");
    EXPECT_THAT(dials(), IsEmpty());
}

TEST_F(Dialling, ADiscoveredTabletOnTheCableIsReachedByItUnlessWifiIsAskedFor) {
    setUsbNetwork(true);
    plugInTablet();
    tablet.advertise();

    host->connectToDiscoveredDevice(state().discoveredDevices.at(0));
    EXPECT_EQ(lastOf(dials())->endpoint.host, FakeTablet::usbAddress);
    EXPECT_EQ(lastOf(dials())->interfaces, Network::Interfaces::wiredOnly);
    EXPECT_EQ(state().transportType, PavoTransportType::usb);

    host->connectToDiscoveredDevice(state().discoveredDevices.at(0), PavoTransportType::wifi);
    EXPECT_EQ(lastOf(dials())->endpoint.host, FakeTablet::wifiAddress);
    EXPECT_EQ(status(), "Connecting to Ada's iPad via Wi-Fi…");
}

TEST_F(Dialling, ARecordCannotPassOffANetworkAddressAsTheCables) {
    setUsbNetwork(true);
    plugInTablet();
    // The transport follows from the address itself: one from the local network is treated as
    // Wi-Fi, whatever key the record files it under.
    host->connectToDiscoveredDevice({"iPad", {"192.168.1.66", 9339}, {{"usbIP", "192.168.1.66"}}});
    EXPECT_EQ(state().transportType, PavoTransportType::wifi);

    host->connectToDiscoveredDevice({"iPad", {}, {{"usbIP", "[169.254.7.2].example.org"}}});
    EXPECT_EQ(lastOf(dials())->endpoint.host, "169.254.7.2");
    EXPECT_EQ(lastOf(dials())->interfaces, Network::Interfaces::wiredOnly);
}

}  // namespace
}  // namespace pavo::test
