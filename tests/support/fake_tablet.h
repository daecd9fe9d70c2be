#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tests/support/fake_host.h"

namespace pavo::test {

/// Plays a tablet toward a `FakeHost`. Each step returns when the host has dealt with it.
struct FakeTablet {
    static constexpr auto wifiAddress = "192.168.1.20";
    static constexpr auto usbAddress = "169.254.7.2";
    static constexpr auto tailscaleAddress = "100.64.0.2";

    /// Has a 2388×1668 ProMotion panel and both codecs, and takes part in key rotation.
    explicit FakeTablet(FakeHost& host, std::string id = "ada", std::string name = "Ada's iPad");

    /// Takes the key and the token that the QR code shows now.
    void scanCode();

    /// Dials the host, with the QR code's key if it has no other. False when the host does not take
    /// that key.
    bool connect(const std::string& fromAddress = wifiAddress);

    /// Takes up the host's latest dial.
    void answer();

    /// Keeps the token of a welcome.
    void sayHello();

    /// Keeps the key that the host sent last, and says so.
    void acknowledgeRotation();

    /// From the QR code to a running stream and a key of its own.
    void pair(const std::string& fromAddress = wifiAddress);

    /// Connects and says hello: a paired tablet then has a stream, and a stranger waits for
    /// approval.
    void visit(const std::string& fromAddress = wifiAddress);

    /// Waits until the picture has come and input is heeded.
    void awaitPicture();

    void send(const PavoControlMessage& message);
    void send(const PavoPacket& packet);
    void tap(double x = 0.5, double y = 0.5);
    void loseLink(LinkError::Kind kind = LinkError::Kind::other);

    /// As Bonjour finds it.
    BonjourResult service() const;
    void advertise();

    template <class Record>
    std::vector<Record> received() const {
        return link->sent<Record>();
    }

    FakeHost& host;
    PavoHello hello;
    std::optional<PavoTLSCredential> key;
    std::shared_ptr<FakeLink> link;
};

}  // namespace pavo::test
