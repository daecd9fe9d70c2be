#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/guarded.h"
#include "platform/network.h"
#include "shared/protocol/control_message.h"
#include "shared/protocol/packet_reader.h"

namespace pavo::test {

/// The test's end of a link. Each call reaches the link's handlers before it returns, and what is
/// fed before the link has started waits for that. Thread-safe, as media is sent from any thread.
class FakeLink {
public:
    FakeLink(Endpoint endpoint, PreSharedKey key,
             Network::Interfaces interfaces = Network::Interfaces::any);

    /// The `Link` that the code under test holds.
    static std::unique_ptr<Link> nearEndOf(std::shared_ptr<FakeLink> link);

    const Endpoint endpoint;
    const PreSharedKey key;
    const Network::Interfaces interfaces;

    /// The handshake passes. An incoming link needs no such call.
    void open();
    void fail(LinkError::Kind kind, std::string description = "Connection reset by peer");
    void finish();

    void feedBytes(Bytes bytes);
    void feed(const PavoPacket& packet);
    void feed(const PavoControlMessage& message);

    bool isStarted() const;

    /// The code under test has closed or destroyed its end.
    bool isClosed() const;

    /// All that was handed to the link, completed or not.
    std::vector<PavoPacket> sent() const;
    std::vector<PavoPacket> sent(PavoPacketType type) const;
    std::vector<PavoControlMessage> sentMessages() const;
    void forgetSent();

    template <class Record>
    std::vector<Record> sent() const {
        std::vector<Record> records;
        for (const PavoControlMessage& message : sentMessages()) {
            if (const auto* record = std::get_if<Record>(&message)) records.push_back(*record);
        }
        return records;
    }

    /// Sends complete at once, except from `holdSends` until `releaseSends`.
    void holdSends();
    void completeOldestSend();
    void releaseSends();

private:
    class NearEnd;
    using Event = std::function<void(const Link::Handlers&)>;

    struct State {
        std::optional<Link::Handlers> handlers;
        std::vector<Event> earlyEvents;
        bool hasEnded = false;
        bool isClosed = false;
        bool holdsSends = false;
        std::deque<Link::SendCompletion> heldSends;
        PavoPacketReader reader;
        std::vector<PavoPacket> sent;
    };

    void start(Link::Handlers handlers);
    void send(const Bytes& bytes, Link::SendCompletion completion);
    void close();
    void end(const std::optional<LinkError>& error);
    void deliver(Event event);

    Guarded<State> state_;
};

/// A network on which the test plays every peer. For the test's own thread; it must outlive its
/// listeners.
class FakeNetwork final : public Network {
public:
    struct Listening {
        std::uint16_t port = 0;
        std::vector<PreSharedKey> keys;
        LinkHandler onLink;
    };

    /// The listener that exists now. As on a real port, a second one is refused.
    std::optional<Listening> listening;
    int listenCount = 0;

    /// While set, `listen` throws this description.
    std::optional<std::string> listenFailure;

    /// Oldest first. Each stays in its handshake until the test opens or fails it.
    std::vector<std::shared_ptr<FakeLink>> dials;

    /// A peer connects with the key of this identity. Null when no listener accepts that key.
    std::shared_ptr<FakeLink> connect(Endpoint remote, const std::string& keyIdentity);

    std::unique_ptr<Link> dial(Endpoint endpoint, PreSharedKey key, Interfaces interfaces) override;
    std::unique_ptr<Listener> listen(std::uint16_t port, std::vector<PreSharedKey> keys,
                                     LinkHandler onLink) override;
};

}  // namespace pavo::test
