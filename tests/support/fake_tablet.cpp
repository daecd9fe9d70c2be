/*
 * Drives a `FakeHost` from the tablet's end, and after a dial, a message or a lost link runs the
 * host's main loop until it is idle, so a test can check the outcome at once. The credentials
 * gather in `key` and `hello`: a scan fills them, a welcome replaces the token and a rotation
 * replaces the key. `connect` or `answer` has to set `link` first, because the steps that send or
 * read use it unchecked.
 */
#include "tests/support/fake_tablet.h"

#include <stdexcept>

namespace pavo::test {

FakeTablet::FakeTablet(FakeHost& host, std::string id, std::string name)
    : host(host),
      hello{.deviceId = std::move(id),
            .deviceName = std::move(name),
            .deviceKind = "iPad",
            .pixelWidth = 2388,
            .pixelHeight = 1668,
            .scaleFactor = 2,
            .isProMotion = true,
            .supportedCodecs = {"h264", "hevc"},
            .capabilities = std::vector{std::string(PavoCredentialRotation::capability)}} {}

void FakeTablet::scanCode() {
    const auto payload = host.host->pairingPayload();
    key = payload.transportCredential.value();
    hello.authToken = payload.pairingToken;
}

bool FakeTablet::connect(const std::string& fromAddress) {
    // A key from a scan or a rotation is kept, so a tablet that has its own key dials with that
    // one again.
    if (!key) key = host.state().transportCredential.value();
    // A refused key leaves `link` and the identity in `hello` as they were.
    if (!host.accepts(*key)) return false;
    hello.credentialIdentity = key->identity;
    link = host.platform.network.connect({fromAddress, 50123}, key->identity);
    host.main.runUntilIdle();
    return true;
}

void FakeTablet::answer() {
    if (host.platform.network.dials.empty()) throw std::runtime_error("The host has not dialled");
    link = host.platform.network.dials.back();
    link->open();
    host.main.runUntilIdle();
}

void FakeTablet::sayHello() {
    send(hello);
    const auto welcomes = received<PavoWelcome>();
    // A host that still waits for approval sends no welcome, and the token then stays the old one.
    if (!welcomes.empty()) hello.authToken = welcomes.back().sessionToken;
}

void FakeTablet::acknowledgeRotation() {
    const auto rotations = received<PavoCredentialRotate>();
    if (rotations.empty()) throw std::runtime_error("No key has come. Status: " + host.status());
    // The acknowledgement names the new key, so this comes first. The open link goes on as it is;
    // the next `connect` is the first to use the new key.
    key = {rotations.back().identity, rotations.back().secret};
    send(PavoCredentialRotateAck{rotations.back().epoch, key->identity});
}

void FakeTablet::pair(const std::string& fromAddress) {
    scanCode();
    visit(fromAddress);
    // The rotation is looked for on the link that `visit` has just made, so it can't come sooner.
    acknowledgeRotation();
}

void FakeTablet::visit(const std::string& fromAddress) {
    if (!connect(fromAddress)) throw std::runtime_error("The host does not take the key");
    sayHello();
}

void FakeTablet::awaitPicture() {
    host.await([&] {
        // Video alone is not enough: a tap sent before the pointer has a listener could go
        // unheard.
        return !link->sent(PavoPacketType::video).empty() &&
               host.platform.pointer.listenerCount() > 0;
    });
    host.main.runUntilIdle();
}

void FakeTablet::send(const PavoControlMessage& message) {
    link->feed(message);
    host.main.runUntilIdle();
}

void FakeTablet::send(const PavoPacket& packet) {
    link->feed(packet);
    host.main.runUntilIdle();
}

void FakeTablet::tap(double x, double y) {
    const PavoTouchEvent click{.phase = "click", .x = x, .y = y, .tapCount = 1};
    send(PavoPacket{.type = PavoPacketType::touch, .payload = click.encodeForWire()});
}

void FakeTablet::loseLink(LinkError::Kind kind) {
    link->fail(kind);
    host.main.runUntilIdle();
}

BonjourResult FakeTablet::service() const {
    return {hello.deviceName,
            {wifiAddress, PavoDiscoveredDevice::defaultPort},
            {{"kind", "iPad"},
             {"deviceId", hello.deviceId},
             {"wifiIP", wifiAddress},
             {"usbIP", usbAddress}}};
}

void FakeTablet::advertise() {
    host.platform.bonjour.announce({service()});
    host.main.runUntilIdle();
}

}  // namespace pavo::test
