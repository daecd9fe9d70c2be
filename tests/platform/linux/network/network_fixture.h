/*
 * Gives network tests both ends of a connection: a host that listens and a tablet that dials it
 * over loopback. The constructor starts the host on a port that the system picks, and `dial`
 * connects to whatever `port` then holds. Links that the host takes in go through a callback into
 * the guarded queue `accepted`, from which `accept` takes the oldest. Both ends are wrapped as
 * recorders, so that a test can compare packets and errors.
 */
#pragma once

#include <deque>
#include <stdexcept>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/socket.h>

#include "platform/linux/file_descriptor.h"
#include "platform/linux/network/linux_network.h"
#include "shared/connection/tls_parameters.h"
#include "tests/support/connection_recorder.h"
#include "tests/support/fake_network_interfaces.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {

using Peer = std::unique_ptr<ConnectionRecorder>;

inline const PavoPacket aPing{.type = PavoPacketType::ping, .timestamp = 42};

// The payload counts 0 to 250 and starts again, so the pattern never lines up with blocks of 256
// bytes: byte 256 holds 5, not 0. A block that is lost, repeated or out of place therefore changes
// the packet.
inline PavoPacket videoFrame(std::size_t size) {
    PavoPacket frame{PavoPacketType::video, PavoPacketFlags::keyframe, 0, 0, Bytes(size)};
    for (std::size_t i = 0; i < size; ++i) frame.payload[i] = static_cast<std::uint8_t>(i % 251);
    return frame;
}

/// Plain, blocking TCP on loopback, for peers that don't keep to the rules.
struct RawSocket {
    FileDescriptor descriptor{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};

    void bindTo(const char* host, std::uint16_t port) const { call(bind, host, port); }
    void connectTo(std::uint16_t port) const { call(connect, "127.0.0.1", port); }
    // A peer that has gone makes the send fail quietly instead of ending the test process with
    // SIGPIPE.
    void write(ByteView bytes) const {
        send(descriptor.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    /// What has arrived, waiting for the first of it.
    Bytes read() const {
        Bytes bytes(4096);
        // An error gives -1 and an orderly end gives 0; both come out as empty bytes.
        bytes.resize(std::max<ssize_t>(0, recv(descriptor.get(), bytes.data(), bytes.size(), 0)));
        return bytes;
    }

    // Takes and drops up to 4096 waiting bytes per call without blocking, and answers false while
    // there were any. With 5000 bytes still queued, the end shows on the third call at the
    // earliest, so poll this.
    bool hasEnded() const {
        std::array<char, 4096> discarded{};
        const auto count = recv(descriptor.get(), discarded.data(), discarded.size(), MSG_DONTWAIT);
        return count == 0 || (count < 0 && errno != EAGAIN);
    }

private:
    void call(auto function, const char* host, std::uint16_t port) const {
        const sockaddr_in address{AF_INET, htons(port), {inet_addr(host)}};
        const auto* generic = reinterpret_cast<const sockaddr*>(&address);
        if (function(descriptor.get(), generic, sizeof address) != 0) {
            throw std::system_error(errno, std::system_category());
        }
    }
};

/// A listening host and a dialling tablet, each with a network thread of its own.
class NetworkFixture : public testing::Test {
protected:
    /// Limits that a slow machine cannot run into; a test shortens the one that it is about.
    static constexpr LinkLimits patient{.linger = 2 * patience, .handshake = 2 * patience};

    NetworkFixture() { startHost(patient); }

    void startHost(LinkLimits limits) {
        // The listener came from the old network, so it has to go before `emplace` destroys that
        // network.
        listener.reset();
        hostNetwork.emplace(interfaces, limits);
        listen(0);
    }

    void listen(std::uint16_t wantedPort) {
        // The host offers both keys at once, so a tablet may come with either. The callback can
        // run on the network's thread, hence the lock around the queue.
        listener = hostNetwork->listen(
            wantedPort, PavoTLS::makeParameters({key, longKey}),
            [this](std::unique_ptr<Link> link) { accepted.lock()->push_back(std::move(link)); });
        port = listener->port();
    }

    static Peer start(std::unique_ptr<Link> link, ConnectionRecorder::PacketHandler onPacket = {}) {
        return std::make_unique<ConnectionRecorder>(
            std::make_shared<PavoConnection>(std::move(link), PavoTransportType::wifi),
            std::move(onPacket));
    }

    std::unique_ptr<Link> linkTo(const Endpoint& endpoint, const PavoTLSCredential& credential,
                                 Network::Interfaces through = Network::Interfaces::any) {
        return tabletNetwork->dial(endpoint, PavoTLS::makeParameters({credential})[0], through);
    }

    Peer dial(ConnectionRecorder::PacketHandler onPacket = {}) {
        return start(linkTo({"127.0.0.1", port}, key), std::move(onPacket));
    }

    Peer accept(ConnectionRecorder::PacketHandler onPacket = {}) {
        if (!eventually([&] { return !accepted.lock()->empty(); })) {
            throw std::runtime_error("No link was accepted");
        }
        const auto links = accepted.lock();
        auto link = std::move(links->front());
        links->pop_front();
        return start(std::move(link), std::move(onPacket));
    }

    /// Waits for the end of a link that must fail.
    static PavoConnectionError failureOf(const Peer& peer) {
        EXPECT_TRUE(eventually([&] { return peer->hasClosed(); }));
        return peer->error().value();
    }

    static bool carries(const Peer& from, const Peer& to, const PavoPacket& packet = aPing) {
        const std::size_t before = to->packetCount();
        // The count is taken before sending, so an older equal packet cannot satisfy the wait.
        // Only the last packet is compared, so nothing else may be on its way to `to` meanwhile.
        return from->connection->send(packet) &&
               eventually([&] { return to->packetCount() > before; }) &&
               to->packets().back() == packet;
    }

    static std::string hexOf(const PavoTLSCredential& credential) {
        return fmt::format("{:02x}", fmt::join(credential.key().value(), ""));
    }

    const PavoTLSCredential key = PavoTLSCredential::generate("tablet");
    const PavoTLSCredential longKey = PavoTLSCredential::generate(std::string(256, 'k'));
    FakeNetworkInterfaces interfaces;
    std::optional<LinuxNetwork> hostNetwork;
    std::optional<LinuxNetwork> tabletNetwork{std::in_place, interfaces, patient};
    // Members go in reverse order: first the listener, then the queue that its callback fills,
    // then the networks, and last the interfaces that both networks were given. Keep the
    // declarations in this order.
    Guarded<std::deque<std::unique_ptr<Link>>> accepted;
    std::unique_ptr<Listener> listener;
    std::uint16_t port = 0;
};

}  // namespace pavo::test
