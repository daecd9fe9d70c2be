#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "platform/linux/network/linux_network.h"
#include "shared/connection/connection.h"
#include "tests/support/fake_network_interfaces.h"
#include "tests/support/tablet_network.h"

namespace pavo::test {

/// Asks whether the host still sees to new links: it dials with a tablet's key, pings at once and
/// says nothing else. A host that is well answers the ping if it takes the link as its tablet's,
/// and closes the link if it already has one; either way its main thread has had a turn.
class LinkProbe final : PavoConnectionDelegate {
public:
    enum class Outcome {
        answered,
        turnedAway,
        keyRefused,  ///< Tells nothing of the host's main thread.
        unsettled,   ///< Neither answered nor closed in time.
    };

    explicit LinkProbe(const TabletNetwork& network);
    ~LinkProbe();

    /// Waits for the link's end, or for `limit` from the dial.
    Outcome probe(const std::string& host, std::uint16_t port, const PavoTLSCredential& key,
                  Duration limit);

private:
    void connectionDidOpen(const Connection& connection) override;
    void connectionDidFail(const Connection& connection, const PavoConnectionError& error) override;
    void connectionDidClose(const Connection& connection) override;
    void connectionDidReceive(const Connection& connection, const PavoPacket& packet) override;

    void settle(const Connection& connection, Outcome outcome);

    const TabletNetwork& tabletNetwork_;
    FakeNetworkInterfaces interfaces_;
    std::optional<LinuxNetwork> network_;

    std::mutex mutex_;
    std::condition_variable settled_;
    Connection connection_;
    std::optional<Outcome> outcome_;
    Lifetime lifetime_;
};

}  // namespace pavo::test
