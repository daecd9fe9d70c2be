#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace pavo {

struct Endpoint {
    /// A name or an address, which may end in an interface as its zone: "fe80::1%eth0".
    std::string host;
    std::uint16_t port = 0;

    /// "192.0.2.1:9339" or "[fe80::1%eth0]:9339".
    std::string text() const {
        const bool isIPv6 = host.find(':') != std::string::npos;
        return (isIPv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
    }

    bool operator==(const Endpoint&) const = default;
};

struct PreSharedKey {
    std::string identity;
    Bytes secret;

    bool operator==(const PreSharedKey&) const = default;
};

struct LinkError {
    enum class Kind {
        tls,        ///< The peer refused our key, or broke the rules of TLS.
        cancelled,  ///< We closed the link.
        other,
    };

    Kind kind = Kind::other;
    std::string description;  ///< Fit to show the user.
};

/// A byte stream over TCP and TLS 1.2 with a pre-shared key. It fails by itself when the peer has
/// vanished. Thread-safe; no call blocks, and destroying it closes it.
///
/// Callbacks come one at a time on the network's thread. They may come even after the link has been
/// destroyed, so they must hold their target weakly.
class Link {
public:
    struct Handlers {
        std::function<void()> onReady;
        std::function<void(ByteView)> onReceive;

        /// Called once, and no other handler after it. No error: the peer finished the stream.
        std::function<void(const std::optional<LinkError>&)> onEnd;

        /// With this, a dial that cannot reach its peer, for want of a listener, a route or a
        /// name, says so here and tries again by itself until the link is closed. Without it, that
        /// ends the link. A refused key always ends it.
        std::function<void(const LinkError&)> onWaiting;
    };

    /// Told when the network has taken the bytes, or that it never will.
    using SendCompletion = std::function<void(bool isSent)>;

    virtual ~Link() = default;

    /// An IPv4 peer always has an IPv4 address here.
    virtual const Endpoint& remoteEndpoint() const = 0;

    /// Of the key that an accepted link's handshake really used, or that a dial offers.
    virtual const std::string& keyIdentity() const = 0;

    /// Call once. Nothing is dialled or read before.
    virtual void start(Handlers handlers) = 0;

    /// Bytes leave in the order of the calls, once the link is ready.
    virtual void send(Bytes bytes, SendCompletion completion) = 0;

    /// Ends the link as cancelled. What was handed to `send` still has a few seconds to leave.
    virtual void close() = 0;
};

/// Accepts links on every interface, IPv4 and IPv6. By the time its destructor returns, the port is
/// free and no further link is handed over; those already handed over live on.
class Listener {
public:
    virtual ~Listener() = default;

    virtual std::uint16_t port() const = 0;

    /// A key that is no longer in the list stops working at once, for handshakes under way too.
    virtual void setKeys(std::vector<PreSharedKey> keys) = 0;
};

/// Thread-safe.
class Network {
public:
    enum class Interfaces { any, wiredOnly };

    /// Called on the network's thread with a link whose handshake has passed.
    using LinkHandler = std::function<void(std::unique_ptr<Link>)>;

    virtual ~Network() = default;

    virtual std::unique_ptr<Link> dial(Endpoint endpoint, PreSharedKey key,
                                       Interfaces interfaces) = 0;

    /// Port 0 takes any free one. Throws `std::runtime_error` when the port cannot be had; a
    /// listener that has started never fails.
    virtual std::unique_ptr<Listener> listen(std::uint16_t port, std::vector<PreSharedKey> keys,
                                             LinkHandler onLink) = 0;
};

}  // namespace pavo
