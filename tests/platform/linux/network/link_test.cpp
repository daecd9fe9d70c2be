#include <future>

#include "tests/platform/linux/network/network_fixture.h"
#include "tests/support/hex.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;
using LinkTest = NetworkFixture;

/// Holds up the receiving network's thread from the first packet on, so that it reads nothing.
class Stall {
public:
    ConnectionRecorder::PacketHandler handler() {
        return [ended = ended_](const auto&, const auto&) { ended.wait_for(patience); };
    }
    void end() { end_.set_value(); }

private:
    std::promise<void> end_;
    std::shared_future<void> ended_ = end_.get_future();
};

TEST_F(LinkTest, CarriesPacketsBothWaysAndKnowsItsPeer) {
    const struct {
        std::string dialled;
        PavoTLSCredential credential;
        testing::Matcher<std::string> seenFrom;
    } cases[] = {{"127.0.0.1", key, "127.0.0.1"},
                 {"::1", longKey, "::1"},
                 {"localhost", key, testing::AnyOf("::1", "127.0.0.1")}};
    for (const auto& [dialled, credential, seenFrom] : cases) {
        SCOPED_TRACE(dialled);
        const Peer tablet = start(linkTo({dialled, port}, credential));
        tablet->connection->send(aPing);
        const Peer host = accept();
        EXPECT_THAT(host->connection->remoteEndpoint().host, seenFrom);
        EXPECT_EQ(host->connection->keyIdentity(), credential.identity);
        EXPECT_TRUE(carries(host, tablet, videoFrame(3'000'000)));

        tablet->connection->close();
        ASSERT_TRUE(eventually([&] { return host->hasClosed() && tablet->hasClosed(); }));
        EXPECT_THAT(host->packets(), ElementsAre(aPing));
        EXPECT_THAT(host->events(), ElementsAre("open", "close"));
        EXPECT_THAT(tablet->events(), ElementsAre("open", "close"));
    }
}

TEST_F(LinkTest, TellsARefusedKeyFromOtherFailures) {
    using enum LinkError::Kind;
    for (const char* identity : {"tablet", "stranger"}) {
        const Peer tablet =
            start(linkTo({"127.0.0.1", port}, PavoTLSCredential::generate(identity)));
        EXPECT_EQ(failureOf(tablet).kind, tls) << identity;
        EXPECT_THAT(tablet->events(), ElementsAre("fail", "close"));
    }
    EXPECT_TRUE(accepted.lock()->empty());
}

TEST_F(LinkTest, ADialWaitsForAHostThatIsNotListeningYet) {
    const LogRecorder log;
    listener.reset();
    const Peer early = dial();
    const Peer unnamed = start(linkTo({"", port}, key));
    EXPECT_TRUE(eventually([&] {
        return log.contains("State: waiting on <private>: Connection refused") &&
               log.contains("State: waiting on <private>: The host name could not be found");
    }));
    EXPECT_FALSE(early->hasClosed() || unnamed->hasClosed());

    listen(port);
    EXPECT_TRUE(eventually([&] { return early->hasOpened(); }));
    EXPECT_TRUE(carries(early, accept()));
    unnamed->connection->close();
    EXPECT_TRUE(eventually([&] { return unnamed->hasClosed(); }));
    EXPECT_THAT(unnamed->events(), ElementsAre("close"));
}

TEST_F(LinkTest, AHangUpIsARefusalOnlyOnceTheKeyWasOffered) {
    const Bytes serverHello = fromHex(
        "16 0303 0035"            // handshake record, TLS 1.2, 53 bytes
        "02 00002D"               // server hello, 45 bytes
        "0303"                    // TLS 1.2
        + std::string(64, '1') +  // random
        "00"                      // no session id
        "00A8"                    // TLS_PSK_WITH_AES_128_GCM_SHA256
        "00"                      // no compression
        "0005 FF01 0001 00"       // extensions: renegotiation info
        "0E 000000");             // server hello done
    const RawSocket server;
    server.bindTo("127.0.0.1", port = 9339);
    ASSERT_EQ(::listen(server.descriptor.get(), 1), 0);

    for (const bool answersHello : {false, true}) {
        for (const int resets : {0, 1}) {
            const Peer tablet = dial();
            RawSocket peer{FileDescriptor(::accept(server.descriptor.get(), nullptr, nullptr))};
            peer.read();
            if (answersHello) {
                peer.write(serverHello);
                ASSERT_THAT(asText(peer.read()), testing::HasSubstr(key.identity));
            }
            const linger option{resets, 0};
            setsockopt(peer.descriptor.get(), SOL_SOCKET, SO_LINGER, &option, sizeof option);
            peer.descriptor.reset();
            EXPECT_EQ(failureOf(tablet).kind == LinkError::Kind::tls, answersHello) << resets;
        }
    }
}

TEST_F(LinkTest, AReceiverThatPausesCostsVideoButNotPingsOrTheLink) {
    Stall stall;
    const Peer tablet = dial(stall.handler());
    const Peer host = accept();
    ASSERT_TRUE(carries(host, tablet));

    // At this pace a receiver that reads would keep up, and the whole lasts a few seconds.
    const PavoPacket frame = videoFrame(50'000);
    std::size_t admitted = 0;
    for (int i = 0; i < 150; ++i) {
        admitted += host->connection->send(frame) ? 1 : 0;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_LE(admitted, 25 + 10) << "the budget, and little more hidden in the sockets";
    EXPECT_EQ(host->connection->mediaBudget().takeDroppedVideoCount(), 150 - admitted);
    EXPECT_TRUE(host->connection->send(aPing));

    stall.end();
    ASSERT_TRUE(eventually([&] { return tablet->packetCount() == admitted + 2; }));
    const auto packets = tablet->packets();
    const auto secondPing = std::find(packets.begin() + 1, packets.end(), aPing);
    EXPECT_GE(packets.end() - secondPing, 20) << "it overtakes the frames that waited";
    EXPECT_TRUE(carries(host, tablet, frame));
}

TEST_F(LinkTest, SmallPacketsThatWaitTogetherArriveWholeAndInOrder) {
    Stall stall;
    const Peer tablet = dial(stall.handler());
    const Peer host = accept();
    ASSERT_TRUE(carries(host, tablet));

    // Behind a receiver that has stopped, small packets pile up among large ones, and writes of
    // both block.
    std::vector<PavoPacket> sent;
    for (std::uint64_t i = 0; i < 1'000; ++i) {
        PavoPacket packet{.type = PavoPacketType::ping, .timestamp = i};
        if (i % 100 == 50) {
            packet = videoFrame(100'000 + i);
            packet.flags = PavoPacketFlags::priority;
        }
        ASSERT_TRUE(host->connection->send(packet)) << i;
        sent.push_back(packet);
    }
    stall.end();
    ASSERT_TRUE(eventually([&] { return tablet->packetCount() == sent.size() + 1; }));
    const auto packets = tablet->packets();
    EXPECT_TRUE(std::equal(packets.begin() + 1, packets.end(), sent.begin(), sent.end()));
    EXPECT_TRUE(carries(host, tablet));
}

TEST_F(LinkTest, WhatIsSentJustBeforeTheNetworkGoesStillLeaves) {
    const Peer tablet = dial();
    const Peer host = accept();
    ASSERT_TRUE(carries(host, tablet));

    host->connection->send(aPing);
    hostNetwork.reset();
    EXPECT_TRUE(eventually([&] { return tablet->packetCount() == 2; }));
}

TEST_F(LinkTest, TheLastMessageSurvivesACloseWithUnreadInput) {
    Stall stall;
    const Peer tablet = dial(stall.handler());
    Peer host = accept();
    ASSERT_TRUE(carries(host, tablet));

    const PavoPacket frame = videoFrame(1'000'000);
    host->connection->send(frame);
    host->connection->send(aPing);
    host->connection->close();
    ASSERT_TRUE(eventually([&] { return host->hasClosed(); }));
    host.reset();
    tablet->connection->send(frame);
    stall.end();

    ASSERT_TRUE(eventually([&] { return tablet->hasClosed(); }));
    EXPECT_TRUE(tablet->packets() == (std::vector{aPing, frame, aPing}));
    EXPECT_THAT(tablet->events(), ElementsAre("open", "close"));
}

TEST_F(LinkTest, AClosedLinkDoesNotWaitForeverForAPeerThatReadsNothing) {
    startHost({.linger = 100ms, .handshake = patience});
    Stall stall;
    const Peer tablet = dial(stall.handler());
    const Peer host = accept();
    ASSERT_TRUE(carries(host, tablet));

    host->connection->send(videoFrame(5'000'000));
    host->connection->close();
    EXPECT_TRUE(eventually([&] { return host->connection->mediaBudget().totalQueuedBytes() == 0; },
                           LinkLimits().peerSilence / 2));
    stall.end();
}

TEST_F(LinkTest, WritingToAPeerThatIsGoneRaisesNoSignal) {
    Stall stall;
    Peer tablet = dial();
    const Peer host = accept(stall.handler());
    ASSERT_TRUE(carries(tablet, host));
    tablet.reset();
    tabletNetwork.reset();

    host->connection->send(videoFrame(1'000'000));
    stall.end();
    EXPECT_TRUE(eventually([&] {
        return host->hasClosed() && host->connection->mediaBudget().totalQueuedBytes() == 0;
    }));
}

TEST_F(LinkTest, AConnectionMayLoseItsLastReferenceInItsOwnCallback) {
    const Peer tablet = dial();
    Guarded<std::shared_ptr<PavoConnection>> last;
    const Peer host = accept([&](const auto&, const auto&) { last.exchange(nullptr); });
    ASSERT_TRUE(eventually([&] { return host->hasOpened(); }));
    last.exchange(std::move(host->connection));

    tablet->connection->send(aPing);
    EXPECT_TRUE(eventually([&] { return tablet->hasClosed(); }));
}

TEST_F(LinkTest, ANameServerThatIsSilentHoldsUpNothingElse) {
    const RawSocket nameServer{FileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))};
    nameServer.bindTo("127.0.0.1", 53);
    const TemporaryFolder folder;
    writeFile(folder.path() / "resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5");
    writeFile(folder.path() / "nsswitch.conf", "hosts: files dns\n");
    // An overlay works whether the system's own are files, links or missing.
    mustRun(fmt::format("mount -t overlay -o lowerdir={}:/etc none /etc", folder.path().string()));
    const Handle unmount([] { shell("umount --lazy /etc"); });

    const Peer stuck = start(linkTo({"tablet.example", port}, key));
    ASSERT_THAT(asText(nameServer.read()), testing::HasSubstr("example"));
    const Peer tablet = start(linkTo({"localhost", port}, key));
    EXPECT_TRUE(carries(tablet, accept()));
    EXPECT_FALSE(stuck->hasClosed());

    stuck->connection->close();
    ASSERT_TRUE(eventually([&] { return stuck->hasClosed(); }));
    EXPECT_THAT(stuck->events(), ElementsAre("close"));
}

}  // namespace
}  // namespace pavo::test
