/*
 * Drives a connection over a fake link and checks what is sent, what its media budget counts and
 * which events its delegate hears. The fixture opens the link at once, and holding the link's
 * sends lets a test look at packets while they are in flight or waiting. Completing, failing or
 * feeding the link then moves the connection on. The last tests build their own connections, to
 * look at budgets per transport, delegates and dialling.
 */
#include <gmock/gmock.h>

#include "platform/domain_error.h"
#include "tests/support/connection_recorder.h"
#include "tests/support/fake_network.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;
using enum PavoPacketType;
using enum PavoTransportType;

/// The timestamp tells packets apart.
PavoPacket packet(PavoPacketType type, std::uint64_t timestamp, std::size_t framedSize = 100,
                  PavoPacketFlags flags = {}) {
    // framedSize is the size with the header, which is also what the budget counts. It must not be
    // below headerSize, or the unsigned subtraction wraps around.
    return {type, flags, 0, timestamp, Bytes(framedSize - PavoPacket::headerSize)};
}

class ConnectionTest : public testing::Test {
protected:
    // Runs after the members below are set up, so the recorder is already listening and notes the
    // "open" that the tests expect first.
    ConnectionTest() { link->open(); }

    std::vector<std::uint64_t> sent() const {
        std::vector<std::uint64_t> timestamps;
        for (const auto& each : link->sent()) timestamps.push_back(each.timestamp);
        return timestamps;
    }

    // Leaves frame 1 in flight on the link and frames 2 and 3 waiting in the connection, since
    // only one ordinary video frame is handed over at a time.
    void queueThreeFrames() {
        link->holdSends();
        for (const int number : {1, 2, 3}) EXPECT_TRUE(connection.send(packet(video, number)));
    }

    // The order of these members matters: the recorder's connection is built from the link, and
    // the two references are taken from the members before them.
    std::shared_ptr<FakeLink> link = std::make_shared<FakeLink>(Endpoint{}, PreSharedKey{});
    ConnectionRecorder recorder{std::make_shared<PavoConnection>(FakeLink::nearEndOf(link), wifi)};
    PavoConnection& connection = *recorder.connection;
    PavoMediaBudget& budget = connection.mediaBudget();
};

TEST_F(ConnectionTest, LetsOtherPacketsOvertakeTheVideoThatWaits) {
    queueThreeFrames();
    connection.send(packet(audio, 10));
    connection.send(packet(ping, 11));
    // Larger than the whole Wi-Fi budget of 1'250'000 bytes, yet sent at once because of its
    // priority flag.
    connection.send(packet(video, 12, 2'000'000, PavoPacketFlags::priority));
    EXPECT_THAT(sent(), ElementsAre(1, 10, 11, 12));
    // Three frames and one audio packet of 100 bytes each; neither the ping nor the priority frame
    // is counted.
    EXPECT_EQ(budget.totalQueuedBytes(), 400);

    // Finishing frame 1 makes room for frame 2, while 3 goes on waiting.
    link->completeOldestSend();
    EXPECT_THAT(sent(), ElementsAre(1, 10, 11, 12, 2));
    link->releaseSends();
    connection.send(packet(video, 4));
    EXPECT_THAT(sent(), ElementsAre(1, 10, 11, 12, 2, 3, 4));
    EXPECT_EQ(budget.totalQueuedBytes(), 0);
}

TEST(Connection, RefusesMediaBeyondItsTransportsBudget) {
    // The largest video packet, header included, that each transport takes on an empty queue.
    const std::pair<PavoTransportType, std::size_t> budgets[] = {
        {usb, 4'194'304}, {wifi, 1'250'000}, {tailscale, 1'572'864}, {vpn, 1'572'864}};
    for (const auto& [transport, size] : budgets) {
        const auto link = std::make_shared<FakeLink>(Endpoint{}, PreSharedKey{});
        const auto connection =
            std::make_shared<PavoConnection>(FakeLink::nearEndOf(link), transport);
        // Audio has a limit of 24'000 bytes whatever the transport.
        EXPECT_FALSE(connection->send(packet(audio, 0, 24'001)));
        EXPECT_TRUE(connection->send(packet(video, 0, size)));
        EXPECT_FALSE(connection->send(packet(video, 0, size + 1)));
        // The link finishes sends at once here, so the queue is empty again and a keyframe may
        // exceed the budget.
        EXPECT_TRUE(connection->send(packet(video, 0, size + 1, PavoPacketFlags::keyframe)));
        EXPECT_EQ(link->sent().size(), 2);
    }
}

TEST_F(ConnectionTest, ClosingDiscardsWaitingVideoAndRefusesFurtherSends) {
    queueThreeFrames();
    connection.close();
    // The second call must change nothing; the events below hold a single "close".
    connection.close();
    // Frames 2 and 3 are given back to the budget at once, but frame 1 is still with the link and
    // counts until its send completes.
    EXPECT_EQ(budget.totalQueuedBytes(), 100);
    EXPECT_FALSE(connection.send(packet(ping, 4)));

    link->releaseSends();
    EXPECT_THAT(sent(), ElementsAre(1));
    EXPECT_THAT(recorder.events(), ElementsAre("open", "close"));
}

TEST_F(ConnectionTest, AFailureIsToldOnceAndEmptiesTheBudget) {
    queueThreeFrames();
    connection.send(packet(audio, 4));
    link->fail(LinkError::Kind::tls, "Refused");
    // The failure has already closed the connection, so this adds no second "close".
    connection.close();

    EXPECT_EQ(budget.totalQueuedBytes(), 0);
    EXPECT_THAT(recorder.events(), ElementsAre("open", "fail", "close"));
    EXPECT_EQ(recorder.error()->kind, LinkError::Kind::tls);
    EXPECT_EQ(recorder.error()->description, "Refused");
}

TEST_F(ConnectionTest, DeliversWhatCameBeforeADesyncAndThenFails) {
    Bytes block = encodePacket(packet(touch, 1));
    for (int i = 0; i < 9; ++i) {
        // 5000 bytes is too much for a ping, so the decoder has to look for the next packet each
        // time. The nine of them outlast its eight attempts.
        const Bytes oversized = encodePacket(packet(ping, 0, 5000));
        block.insert(block.end(), oversized.begin(), oversized.end());
    }
    // All arrives as one block, so the touch packet has to be delivered before the failure that
    // the same bytes cause.
    link->feedBytes(block);

    EXPECT_THAT(recorder.packets(), ElementsAre(packet(touch, 1)));
    EXPECT_THAT(recorder.events(), ElementsAre("open", "fail", "close"));
    EXPECT_EQ(recorder.error()->code, 2);
    EXPECT_EQ(recorder.error()->description,
              "Protocol desync: 8 resync attempts without a valid packet");
    EXPECT_TRUE(link->isClosed());
}

TEST_F(ConnectionTest, FailsWhenPacketsPileUpUnreadButNotWhenTheyLeave) {
    // 40 MiB pass through without trouble because the link takes each packet at once; only what
    // has not left may count.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(connection.send(packet(control, 0, 1 << 20)));

    link->holdSends();
    // The loop below also stops at a million, so the test ends even if sends are never refused.
    int accepted = 0;
    while (accepted < 1'000'000 && connection.send(packet(ping, 0, 20))) ++accepted;
    // At 20 bytes each, the upper bound is 4 MB of pings, far less than the 40 MiB that went
    // through before.
    EXPECT_THAT(accepted, testing::AllOf(testing::Gt(10'000), testing::Lt(200'000)));
    EXPECT_THAT(recorder.events(), ElementsAre("open", "fail", "close"));
    EXPECT_EQ(recorder.error()->code, PavoConnectionError::peerNotReading);
}

TEST(Connection, CallsOnlyItsFirstDelegateAndOnlyWhileThatLives) {
    const auto link = std::make_shared<FakeLink>(Endpoint{}, PreSharedKey{});
    const auto connection = std::make_shared<PavoConnection>(FakeLink::nearEndOf(link), wifi);
    int received = 0;
    const auto count = [&](const auto&, const auto&) { ++received; };
    auto first = std::make_unique<ConnectionRecorder>(connection, count);
    // Comes second and never becomes the delegate, not even after the first is gone, so it hears
    // neither the second ping nor the finish.
    const ConnectionRecorder second(connection, count);

    link->feed(packet(ping, 1));
    first.reset();
    link->feed(packet(ping, 2));
    link->finish();
    EXPECT_EQ(received, 1);
    EXPECT_THAT(second.events(), testing::IsEmpty());
}

TEST(Connection, DialsWithoutTheZoneAndKeepsACableOffWireless) {
    using enum Network::Interfaces;
    FakeNetwork network;
    const auto credential = PavoTLSCredential::generate("key");
    // The zone after the address is dropped and an IPv6 address gets brackets. Wired interfaces
    // are demanded only for the 169.254 address over usb; the same address over wifi may use any.
    // A lone "%" has no address before it and is dialled as it stands.
    const struct {
        std::string host;
        PavoTransportType transport;
        std::string dialled;
        Network::Interfaces interfaces;
    } cases[] = {{"fe80::1%en5", usb, "[fe80::1]:9339", any},
                 {"%169.254.10.2%en5", usb, "169.254.10.2:9339", wiredOnly},
                 {"169.254.10.2", wifi, "169.254.10.2:9339", any},
                 {"%", vpn, "%:9339", any}};
    for (const auto& [host, transport, dialled, interfaces] : cases) {
        const PavoConnection connection(network, host, 9339, transport, credential);
        EXPECT_EQ(connection.remoteEndpoint().text(), dialled);
        EXPECT_EQ(network.dials.back()->interfaces, interfaces) << host;
        // The link gets the decoded key, not its Base64 text.
        EXPECT_EQ(network.dials.back()->key, (PreSharedKey{"key", *credential.key()}));
    }

    // The credential is empty as well, but the error that comes out is the one about the port.
    EXPECT_THAT([&] { PavoConnection(network, "host", 0, vpn, {}); },
                testing::ThrowsMessage<DomainError>(testing::StrEq("Invalid port")));
    EXPECT_THROW(PavoConnection(network, "host", 9339, vpn, {"key", "bad"}), PavoTLSError);
}

}  // namespace
}  // namespace pavo::test
