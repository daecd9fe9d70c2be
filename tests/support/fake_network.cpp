/*
 * Joins the code under test to the test through one shared `FakeLink`: the code owns a `NearEnd`
 * that forwards to it, and the test keeps the other pointer. What the test feeds goes through
 * `deliver` to the link's handlers, or waits in `earlyEvents` until `start`; what the code sends
 * is parsed into packets for the test to read. Handlers and completions run with the state
 * unlocked, so they may call back into the link.
 */
#include "tests/support/fake_network.h"

#include <algorithm>
#include <stdexcept>

namespace pavo::test {
namespace {

class FakeListener final : public Listener {
public:
    explicit FakeListener(FakeNetwork& network) : network_(network) {}
    // Frees the only slot, after which `listen` works again.
    ~FakeListener() override { network_.listening.reset(); }

    std::uint16_t port() const override { return network_.listening->port; }
    void setKeys(std::vector<PreSharedKey> keys) override {
        network_.listening->keys = std::move(keys);
    }

private:
    FakeNetwork& network_;
};

}  // namespace

class FakeLink::NearEnd final : public Link {
public:
    explicit NearEnd(std::shared_ptr<FakeLink> link) : link_(std::move(link)) {}
    // Dropping the link counts as closing it, so `isClosed` covers both.
    ~NearEnd() override { link_->close(); }

    const Endpoint& remoteEndpoint() const override { return link_->endpoint; }
    const std::string& keyIdentity() const override { return link_->key.identity; }
    void start(Handlers handlers) override { link_->start(std::move(handlers)); }
    void send(Bytes bytes, SendCompletion completion) override {
        link_->send(bytes, std::move(completion));
    }
    void close() override { link_->close(); }

private:
    std::shared_ptr<FakeLink> link_;
};

FakeLink::FakeLink(Endpoint endpoint, PreSharedKey key, Network::Interfaces interfaces)
    : endpoint(std::move(endpoint)), key(std::move(key)), interfaces(interfaces) {}

std::unique_ptr<Link> FakeLink::nearEndOf(std::shared_ptr<FakeLink> link) {
    return std::make_unique<NearEnd>(std::move(link));
}

void FakeLink::open() {
    if (state_.lock()->hasEnded) return;
    deliver([](const Link::Handlers& handlers) { handlers.onReady(); });
}

void FakeLink::fail(LinkError::Kind kind, std::string description) {
    end(LinkError{kind, std::move(description)});
}

void FakeLink::finish() {
    end(std::nullopt);
}

void FakeLink::feedBytes(Bytes bytes) {
    if (state_.lock()->hasEnded) return;
    // The event owns the bytes because it may wait in `earlyEvents` long after this call has
    // returned.
    deliver([bytes = std::move(bytes)](const Link::Handlers& to) { to.onReceive(bytes); });
}

void FakeLink::feed(const PavoPacket& packet) {
    feedBytes(encodePacket(packet));
}

void FakeLink::feed(const PavoControlMessage& message) {
    feed(PavoPacket{.type = PavoPacketType::control, .payload = encodeJSON(message).value()});
}

bool FakeLink::isStarted() const {
    return state_.lock()->handlers.has_value();
}

bool FakeLink::isClosed() const {
    return state_.lock()->isClosed;
}

std::vector<PavoPacket> FakeLink::sent() const {
    return state_.lock()->sent;
}

std::vector<PavoPacket> FakeLink::sent(PavoPacketType type) const {
    auto packets = sent();
    std::erase_if(packets, [&](const PavoPacket& packet) { return packet.type != type; });
    return packets;
}

std::vector<PavoControlMessage> FakeLink::sentMessages() const {
    std::vector<PavoControlMessage> messages;
    for (const PavoPacket& packet : sent(PavoPacketType::control)) {
        messages.push_back(decodeJSON(packet.payload).value());
    }
    return messages;
}

void FakeLink::forgetSent() {
    state_.lock()->sent.clear();
}

void FakeLink::holdSends() {
    state_.lock()->holdsSends = true;
}

void FakeLink::completeOldestSend() {
    Link::SendCompletion completion;
    {
        const auto state = state_.lock();
        // Throws `std::out_of_range` when no send is held.
        completion = std::move(state->heldSends.at(0));
        state->heldSends.pop_front();
    }
    completion(true);
}

void FakeLink::releaseSends() {
    // Cleared before the completions run, so a send made from inside one completes at once instead
    // of being held again.
    state_.lock()->holdsSends = false;
    const auto held = std::exchange(state_.lock()->heldSends, {});
    for (const auto& completion : held) completion(true);
}

void FakeLink::start(Link::Handlers handlers) {
    state_.lock()->handlers = handlers;
    // Replays what came before the start, in order. A link from `FakeNetwork::connect`, for
    // example, was opened before the code got it, so its `onReady` runs here.
    const auto events = std::exchange(state_.lock()->earlyEvents, {});
    for (const Event& event : events) event(handlers);
}

void FakeLink::send(const Bytes& bytes, Link::SendCompletion completion) {
    bool isSent = false;
    {
        const auto state = state_.lock();
        isSent = !state->hasEnded;
        if (isSent) std::ranges::move(state->reader.append(bytes), std::back_inserter(state->sent));
        // Only a live link holds sends. Once it has ended, the bytes are not recorded and the
        // completion gets false straight away, whatever `holdsSends` says.
        if (isSent && state->holdsSends) return state->heldSends.push_back(std::move(completion));
    }
    completion(isSent);
}

void FakeLink::close() {
    // Set even when the link has already ended: after `finish` and then `close`, `isClosed` is
    // true, but `onEnd` has run only for `finish`.
    state_.lock()->isClosed = true;
    fail(LinkError::Kind::cancelled, "Cancelled");
}

void FakeLink::end(const std::optional<LinkError>& error) {
    // The first ending wins, and later ones do nothing, so `onEnd` is delivered once at most.
    if (std::exchange(state_.lock()->hasEnded, true)) return;
    // A lost connection fails the held sends before `onEnd` runs. After `finish` or a cancellation
    // they stay held, and the test can still complete them.
    if (error && error->kind != LinkError::Kind::cancelled) {
        const auto lost = std::exchange(state_.lock()->heldSends, {});
        for (const auto& completion : lost) completion(false);
    }
    deliver([error](const Link::Handlers& handlers) { handlers.onEnd(error); });
}

void FakeLink::deliver(Event event) {
    Link::Handlers handlers;
    {
        const auto state = state_.lock();
        if (!state->handlers) return state->earlyEvents.push_back(std::move(event));
        // Copied so that the event can run after the lock is released; a handler that sends or
        // closes would otherwise take the lock again.
        handlers = *state->handlers;
    }
    event(handlers);
}

std::shared_ptr<FakeLink> FakeNetwork::connect(Endpoint remote, const std::string& keyIdentity) {
    if (!listening) return nullptr;
    const auto key = std::ranges::find(listening->keys, keyIdentity, &PreSharedKey::identity);
    if (key == listening->keys.end()) return nullptr;

    auto link = std::make_shared<FakeLink>(std::move(remote), *key);
    // Opened before it is handed over, so the ready event waits until the listener's code starts
    // the link.
    link->open();
    // A copy, because the handler may destroy the listener. That resets `listening`, and with it
    // the function that would still be running.
    const LinkHandler onLink = listening->onLink;
    onLink(FakeLink::nearEndOf(link));
    return link;
}

std::unique_ptr<Link> FakeNetwork::dial(Endpoint endpoint, PreSharedKey key,
                                        Interfaces interfaces) {
    dials.push_back(std::make_shared<FakeLink>(std::move(endpoint), std::move(key), interfaces));
    return FakeLink::nearEndOf(dials.back());
}

std::unique_ptr<Listener> FakeNetwork::listen(std::uint16_t port, std::vector<PreSharedKey> keys,
                                              LinkHandler onLink) {
    // Counts the attempts that throw below as well.
    ++listenCount;
    if (listenFailure) throw std::runtime_error(*listenFailure);
    if (listening) throw std::runtime_error("Address already in use");
    listening = Listening{port, std::move(keys), std::move(onLink)};
    return std::make_unique<FakeListener>(*this);
}

}  // namespace pavo::test
