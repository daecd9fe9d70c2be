#pragma once

#include <deque>
#include <memory>
#include <optional>

#include "platform/lifetime.h"
#include "platform/network.h"
#include "shared/connection/media_budget.h"
#include "shared/connection/tls_credential.h"
#include "shared/protocol/packet_reader.h"
#include "shared/protocol/transport_type.h"

namespace pavo {

class PavoConnection;

/// A failure of the link, or one that the connection found itself and that has a code.
struct PavoConnectionError : LinkError {
    static constexpr const char* domain = "PavoConnection";
    enum Code { invalidPort = 1, protocolDesync = 2, peerNotReading = 3 };

    std::optional<Code> code;
};

/// Called one at a time on the network's thread, which a callback must not hold up. A connection
/// ends with one `connectionDidClose`, preceded by one `connectionDidFail` if it failed.
class PavoConnectionDelegate {
public:
    using Connection = std::shared_ptr<PavoConnection>;

    virtual void connectionDidOpen(const Connection& connection) = 0;
    virtual void connectionDidFail(const Connection& connection,
                                   const PavoConnectionError& error) = 0;
    virtual void connectionDidClose(const Connection& connection) = 0;
    virtual void connectionDidReceive(const Connection& connection, const PavoPacket& packet) = 0;

protected:
    ~PavoConnectionDelegate() = default;
};

/// Packets over one link. Only one video frame is in the network's hands at a time, so that other
/// packets overtake those that wait, and the media budget sees all that is unsent.
///
/// Thread-safe. It must be held by a `std::shared_ptr`, whose last reference may go on any thread,
/// also inside a callback; that closes the link.
class PavoConnection : public std::enable_shared_from_this<PavoConnection> {
public:
    /// Takes a link that has not been started.
    PavoConnection(std::unique_ptr<Link> link, PavoTransportType transportType);

    /// A dial to a host text, less any zone. Throws `DomainError` for port 0, and `PavoTLSError`.
    PavoConnection(Network& network, std::string_view host, std::uint16_t port,
                   PavoTransportType transportType, const PavoTLSCredential& credential);

    /// The delegate is called only while its lifetime lasts. A second start does nothing.
    void start(PavoConnectionDelegate& delegate, Lifetime::Watch delegateLifetime);

    /// False when the packet is dropped: the connection is closed, or the media budget refuses it.
    /// A peer that lets megabytes of other packets pile up unread fails the connection.
    bool send(const PavoPacket& packet);

    /// Discards the video that waits. All else that `send` took still reaches a peer that reads.
    void close();

    const Endpoint& remoteEndpoint() const { return link_->remoteEndpoint(); }

    /// Of the key that the handshake really used, whatever the peer may claim.
    const std::string& keyIdentity() const { return link_->keyIdentity(); }

    PavoTransportType transportType() const { return transportType_; }
    PavoMediaBudget& mediaBudget() { return mediaBudget_; }

private:
    struct State {
        bool isStarted = false;
        bool isClosed = false;
        std::optional<PavoConnectionError> ownFailure;

        bool isVideoInFlight = false;
        std::deque<Bytes> waitingVideo;
        std::int64_t unbudgetedBytes = 0;
    };

    void handleReady();
    void handleReceive(ByteView bytes);
    void handleEnd(const std::optional<LinkError>& error);
    void handleWaiting(const LinkError& error);
    void fail(PavoConnectionError::Code code, std::string description);

    bool sendVideo(const PavoPacket& packet);
    bool sendAudio(const PavoPacket& packet);
    bool sendUnbudgeted(const PavoPacket& packet);
    void transmitVideo(Bytes frame);
    void videoCompleted(std::int64_t bytes, bool isSent);
    void audioCompleted(std::int64_t bytes, bool isSent);
    void unbudgetedCompleted(std::int64_t cost, bool isSent);
    void discardWaitingVideo(State& state);

    template <class Method, class... Bound>
    auto weakly(Method method, Bound... bound);

    template <class Method, class... Arguments>
    void tellDelegate(Method method, const Arguments&... arguments);

    const std::unique_ptr<Link> link_;
    const PavoTransportType transportType_;
    PavoMediaBudget mediaBudget_;
    Guarded<State> state_;

    // Once started, these belong to the network's thread.
    PavoPacketReader packetReader_;
    PavoConnectionDelegate* delegate_ = nullptr;
    Lifetime::Watch delegateLifetime_;
};

}  // namespace pavo
