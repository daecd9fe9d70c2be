/*
 * Carries packets both ways over one link. Incoming bytes go through the packet reader, and each
 * whole packet is handed to the delegate. An outgoing packet takes one of three paths: plain video
 * queues behind a single frame in flight, audio goes straight to the link on its own budget, and
 * the rest is only counted until its backlog fails the connection. Each path charges its bytes
 * before the link gets them, and its completion gives them back. Where two locks are held, the
 * state's is taken first and the budget's inside it.
 */
#include "shared/connection/connection.h"

#include "platform/domain_error.h"
#include "platform/log.h"
#include "shared/connection/tls_parameters.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoConnection"};

/// Room for the largest packet and a backlog beside it.
constexpr std::int64_t maxUnbudgetedBytes = PavoPacketLimits::maxPayloadBytes + (4 << 20);

/// What a queued packet costs beyond its bytes, which for a ping is nearly all.
constexpr std::int64_t bookkeepingBytes = 200;

// Bytes of unsent video allowed per transport. The tunnelled kinds leave the switch by `break` and
// share the value below it.
std::int64_t videoBudgetFor(PavoTransportType transport) {
    switch (transport) {
        case PavoTransportType::usb: return 4'194'304;
        case PavoTransportType::wifi: return 1'250'000;
        case PavoTransportType::tailscale:
        case PavoTransportType::vpn: break;
    }
    return 1'572'864;
}

/// A zone in a stored or announced address may name an interface of another machine.
std::string withoutZone(std::string_view host) {
    // Cuts at the first `%` after any leading ones: `fe80::1%en0` gives `fe80::1`. Text that is
    // empty or all `%` comes back unchanged.
    const std::size_t start = host.find_first_not_of('%');
    if (start == std::string_view::npos) return std::string(host);
    return std::string(host.substr(start, host.find('%', start) - start));
}

// Throws before anything is dialled if the port is 0 or the credential is unusable. A USB dial to
// a link-local 169.254 address is held to wired interfaces, because the same range can exist on
// other interfaces too; other dials may use any.
std::unique_ptr<Link> dial(Network& network, const Endpoint& endpoint, PavoTransportType transport,
                           const PavoTLSCredential& credential) {
    if (endpoint.port == 0) {
        throw DomainError(PavoConnectionError::domain, PavoConnectionError::invalidPort,
                          "Invalid port");
    }
    const bool isOverCable =
        transport == PavoTransportType::usb && endpoint.host.starts_with("169.254.");
    return network.dial(endpoint, PavoTLS::makeParameters({credential}).front(),
                        isOverCable ? Network::Interfaces::wiredOnly : Network::Interfaces::any);
}

}  // namespace

/// A callback for the link, which may outlive this connection.
template <class Method, class... Bound>
auto PavoConnection::weakly(Method method, Bound... bound) {
    // Bound values come before the link's own arguments, so `videoCompleted` gets its byte count
    // first and then `isSent`. Once the connection is gone, the call does nothing.
    return [weakSelf = weak_from_this(), method, bound...](const auto&... arguments) {
        if (const auto self = weakSelf.lock()) (*self.*method)(bound..., arguments...);
    };
}

template <class Method, class... Arguments>
void PavoConnection::tellDelegate(Method method, const Arguments&... arguments) {
    // `shared_from_this` keeps the connection alive through the callback, even if the delegate
    // lets go of its own reference there.
    delegateLifetime_.ifAlive([&] { (*delegate_.*method)(shared_from_this(), arguments...); });
}

PavoConnection::PavoConnection(std::unique_ptr<Link> link, PavoTransportType transportType)
    : link_(std::move(link)),
      transportType_(transportType),
      mediaBudget_(videoBudgetFor(transportType)) {}

PavoConnection::PavoConnection(Network& network, std::string_view host, std::uint16_t port,
                               PavoTransportType transportType, const PavoTLSCredential& credential)
    : PavoConnection(dial(network, {withoutZone(host), port}, transportType, credential),
                     transportType) {}

void PavoConnection::start(PavoConnectionDelegate& delegate, Lifetime::Watch delegateLifetime) {
    // The flag is swapped under the lock, so of two racing starts only one goes on.
    if (std::exchange(state_.lock()->isStarted, true)) return;
    // The delegate must be in place before the link starts, since callbacks may then arrive on the
    // network's thread.
    delegate_ = &delegate;
    delegateLifetime_ = std::move(delegateLifetime);
    link_->start({.onReady = weakly(&PavoConnection::handleReady),
                  .onReceive = weakly(&PavoConnection::handleReceive),
                  .onEnd = weakly(&PavoConnection::handleEnd),
                  .onWaiting = weakly(&PavoConnection::handleWaiting)});
}

void PavoConnection::close() {
    {
        // The lock ends before the link is closed, so completions that need the state aren't held
        // up by it. The frame in flight is not released here; its own completion does that.
        const auto state = state_.lock();
        state->isClosed = true;
        discardWaitingVideo(*state);
    }
    link_->close();
}

/// The failure is told when the link reports its end, so always on the network's thread.
void PavoConnection::fail(PavoConnectionError::Code code, std::string description) {
    {
        // The first failure wins: `close` sets `isClosed`, so a later one returns here, as does
        // one after an ordinary close. The failure is stored before closing so that `handleEnd`
        // finds it.
        const auto state = state_.lock();
        if (state->isClosed) return;
        state->ownFailure = {{LinkError::Kind::other, std::move(description)}, code};
    }
    close();
}

void PavoConnection::handleReady() {
    logger.notice("State: ready on {} via {}", asPrivate(remoteEndpoint().text()),
                  rawValue(transportType_));
    tellDelegate(&PavoConnectionDelegate::connectionDidOpen);
}

/// A tablet whose app is only starting may be listening in a moment; whoever waits decides how
/// long.
void PavoConnection::handleWaiting(const LinkError& error) {
    logger.notice("State: waiting on {}: {}", asPrivate(remoteEndpoint().text()),
                  error.description);
}

void PavoConnection::handleReceive(ByteView bytes) {
    for (const PavoPacket& packet : packetReader_.append(bytes)) {
        tellDelegate(&PavoConnectionDelegate::connectionDidReceive, packet);
    }
    // Checked after the loop, so packets decoded from the same bytes still reach the delegate
    // before the failure.
    if (packetReader_.exceededResyncLimit()) {
        fail(PavoConnectionError::protocolDesync,
             fmt::format("Protocol desync: {} resync attempts without a valid packet",
                         PavoPacketLimits::maxResyncFailures));
    }
}

void PavoConnection::handleEnd(const std::optional<LinkError>& error) {
    // The connection's own failure, which has a code, takes precedence over the link's error. A
    // cancelled link is an ordinary close and is told without `connectionDidFail`.
    auto failure = state_.lock()->ownFailure;
    if (!failure && error && error->kind != LinkError::Kind::cancelled) failure = {*error};

    const std::string endpoint = asPrivate(remoteEndpoint().text());
    if (failure) {
        logger.error("State: failed on {}: {}", endpoint, failure->description);
        tellDelegate(&PavoConnectionDelegate::connectionDidFail, *failure);
    }
    logger.notice("State: cancelled on {}", endpoint);
    tellDelegate(&PavoConnectionDelegate::connectionDidClose);
}

bool PavoConnection::send(const PavoPacket& packet) {
    if (state_.lock()->isClosed) return false;
    if (packet.type == PavoPacketType::audio) return sendAudio(packet);
    // Video with the priority flag skips both the queue and the media budget, and counts towards
    // the unbudgeted backlog instead.
    const bool isPlainVideo =
        packet.type == PavoPacketType::video && !packet.has(PavoPacketFlags::priority);
    return isPlainVideo ? sendVideo(packet) : sendUnbudgeted(packet);
}

bool PavoConnection::sendVideo(const PavoPacket& packet) {
    // Framed outside the lock, which the network's thread needs between two touches.
    Bytes frame = encodePacket(packet);
    {
        // Admission and queueing share one lock, so frames from several threads are sent in the
        // order the budget admitted them. Otherwise a frame could overtake the keyframe it depends
        // on.
        const auto state = state_.lock();
        const bool isKeyframe = packet.has(PavoPacketFlags::keyframe);
        if (!mediaBudget_.admit(packet.type, isKeyframe, std::ssize(frame))) return false;
        if (std::exchange(state->isVideoInFlight, true)) {
            state->waitingVideo.push_back(std::move(frame));
            return true;
        }
    }
    transmitVideo(std::move(frame));
    return true;
}

void PavoConnection::transmitVideo(Bytes frame) {
    // The size is read before the frame is moved away, and is the same figure that the budget was
    // charged.
    const auto completion = weakly(&PavoConnection::videoCompleted, std::ssize(frame));
    link_->send(std::move(frame), completion);
}

void PavoConnection::videoCompleted(std::int64_t bytes, bool isSent) {
    // Releases the finished frame, then picks the next. With A in flight and B and C waiting, A's
    // completion sends B and leaves C queued; the flag stays true throughout, so a frame sent
    // meanwhile lines up behind C.
    mediaBudget_.release(bytes, /*isAudio=*/false);
    Bytes next;
    {
        const auto state = state_.lock();
        // After a failed send or a close, the waiting frames go too, which leaves the queue empty
        // and ends the chain.
        if (!isSent || state->isClosed) discardWaitingVideo(*state);
        state->isVideoInFlight = !state->waitingVideo.empty();
        if (!state->isVideoInFlight) return;
        next = std::move(state->waitingVideo.front());
        state->waitingVideo.pop_front();
    }
    transmitVideo(std::move(next));
}

// The caller holds the state's lock. Waiting frames were charged when admitted, so dropping them
// without a release would shrink the budget for good.
void PavoConnection::discardWaitingVideo(State& state) {
    for (const Bytes& frame : state.waitingVideo) {
        mediaBudget_.release(std::ssize(frame), /*isAudio=*/false);
    }
    state.waitingVideo.clear();
}

// Doesn't wait behind queued video. The completion returns the same byte count whether or not the
// packet was sent.
bool PavoConnection::sendAudio(const PavoPacket& packet) {
    const auto bytes = static_cast<std::int64_t>(packet.framedSize());
    if (!mediaBudget_.admit(packet.type, /*isKeyframe=*/false, bytes)) return false;
    link_->send(encodePacket(packet), weakly(&PavoConnection::audioCompleted, bytes));
    return true;
}

void PavoConnection::audioCompleted(std::int64_t bytes, bool /*isSent*/) {
    mediaBudget_.release(bytes, /*isAudio=*/true);
}

bool PavoConnection::sendUnbudgeted(const PavoPacket& packet) {
    const auto cost = static_cast<std::int64_t>(packet.framedSize()) + bookkeepingBytes;
    // Adds and reads in one step under the lock, which ends with this statement, before `fail`
    // takes it again. A packet framed to 20 bytes counts as 220, so a pile of tiny packets reaches
    // the limit too.
    const std::int64_t backlog = state_.lock()->unbudgetedBytes += cost;
    if (backlog > maxUnbudgetedBytes) {
        fail(PavoConnectionError::peerNotReading, "The other device has stopped reading");
        return false;
    }
    link_->send(encodePacket(packet), weakly(&PavoConnection::unbudgetedCompleted, cost));
    return true;
}

void PavoConnection::unbudgetedCompleted(std::int64_t cost, bool /*isSent*/) {
    // Takes off exactly what `sendUnbudgeted` added, also when the send failed.
    state_.lock()->unbudgetedBytes -= cost;
}

}  // namespace pavo
