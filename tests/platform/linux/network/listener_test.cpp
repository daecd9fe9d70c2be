#include <dlfcn.h>
#include <fcntl.h>

#include "platform/linux/network/tls_session.h"
#include "tests/platform/linux/network/network_fixture.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"

namespace {
std::atomic<bool> isOutOfDescriptors = false;
std::atomic<int> failedAccepts = 0;
}  // namespace

// The sanitizers need descriptors of their own, so a test cannot really use them all up.
extern "C" int accept4(int socket, sockaddr* address, socklen_t* size, int flags) {
    static const auto real = reinterpret_cast<decltype(&accept4)>(dlsym(RTLD_NEXT, "accept4"));
    if (!isOutOfDescriptors) return real(socket, address, size, flags);
    ++failedAccepts;
    errno = EMFILE;
    return -1;
}

namespace pavo::test {
namespace {

class ListenerTest : public NetworkFixture {
protected:
    RawSocket connectFrom(const char* host) const {
        RawSocket socket;
        socket.bindTo(host, 0);
        socket.connectTo(port);
        return socket;
    }

    /// Takes a client through its handshake, and gives back the records that follow the one that
    /// names its key, unsent.
    Bytes handshakeUpToTheKey(const RawSocket& socket) const {
        std::array<int, 2> pair{};
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair.data());
        const RawSocket client{FileDescriptor(pair[0])}, relay{FileDescriptor(pair[1])};
        fcntl(pair[0], F_SETFL, O_NONBLOCK);
        const TlsSettings settings;
        TlsSession session(settings, PavoTLS::makeParameters({key})[0]);
        session.attach(pair[0]);

        session.handshake();
        socket.write(relay.read());
        relay.write(socket.read());
        session.handshake();
        const Bytes flight = relay.read();
        const std::size_t firstRecord = 5 + flight.at(4);
        socket.write(ByteView(flight).first(firstRecord));
        return {flight.begin() + static_cast<long>(firstRecord), flight.end()};
    }

    /// Also shows that the host has dealt with what reached it before.
    void expectATabletGetsIn() {
        const Peer tablet = dial();
        EXPECT_TRUE(carries(tablet, accept()));
    }
};

TEST_F(ListenerTest, CanBeReplacedAtOnceWithoutDisturbingItsLinks) {
    EXPECT_THAT([&] { listen(port); }, testing::ThrowsMessage<std::runtime_error>(
                                           testing::HasSubstr("Address already in use")));
    const Peer tablet = dial();
    const Peer host = accept();
    const BackgroundProcess child("sleep 600");
    for (int i = 0; i < 200; ++i) {
        listener.reset();
        listen(port);
    }
    EXPECT_TRUE(carries(host, tablet));
    expectATabletGetsIn();
    EXPECT_THAT(mustRun("ss --tcp --all --processes"), testing::Not(testing::HasSubstr("sleep")))
        << "child processes inherit no socket";
}

TEST_F(ListenerTest, ARemovedKeyStopsWorkingEvenForAHandshakeUnderWay) {
    std::vector<std::pair<RawSocket, Bytes>> halfway;
    for (int i = 0; i < 3; ++i) {
        RawSocket socket = connectFrom("127.0.0.1");
        Bytes rest = handshakeUpToTheKey(socket);
        halfway.emplace_back(std::move(socket), std::move(rest));
    }
    const auto finish = [&](int i) -> const RawSocket& {
        halfway[i].first.write(halfway[i].second);
        return halfway[i].first;
    };
    expectATabletGetsIn();
    finish(0);
    EXPECT_EQ(accept()->connection->keyIdentity(), key.identity);

    listener->setKeys(PavoTLS::makeParameters({PavoTLSCredential::generate(key.identity)}));
    EXPECT_TRUE(eventually([&socket = finish(1)] { return socket.hasEnded(); }));
    EXPECT_EQ(failureOf(dial()).kind, LinkError::Kind::tls);

    listener->setKeys(PavoTLS::makeParameters({key}));
    listener.reset();
    EXPECT_TRUE(eventually([&socket = finish(2)] { return socket.hasEnded(); }));
    EXPECT_TRUE(accepted.lock()->empty());
}

TEST_F(ListenerTest, ASilentCrowdOnlyPushesOutItsOwn) {
    const RawSocket slowTablet = connectFrom("127.0.0.2");
    const Bytes rest = handshakeUpToTheKey(slowTablet);
    std::vector<RawSocket> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(connectFrom("127.0.0.1"));

    expectATabletGetsIn();
    slowTablet.write(rest);
    EXPECT_EQ(accept()->connection->remoteEndpoint().host, "127.0.0.2");
    EXPECT_TRUE(
        eventually([&] { return std::ranges::count_if(crowd, &RawSocket::hasEnded) >= 136; }));
    EXPECT_FALSE(crowd.back().hasEnded());
}

TEST_F(ListenerTest, DropsGarbageAndSilenceButNotALinkThatPassed) {
    const RawSocket browser = connectFrom("127.0.0.1");
    browser.write(asBytes("GET / HTTP/1.1\r\n\r\n"));
    EXPECT_TRUE(eventually([&] { return browser.hasEnded(); }));

    startHost({.handshake = 3s});
    const Peer tablet = dial();
    const Peer host = accept();
    const RawSocket silent = connectFrom("127.0.0.1");
    EXPECT_TRUE(eventually([&] { return silent.hasEnded(); }));
    EXPECT_TRUE(carries(host, tablet));
}

TEST_F(ListenerTest, RestsWhileThereAreNoDescriptorsAndThenRecovers) {
    const LogRecorder log;
    const Instant start = Clock().now();
    isOutOfDescriptors = true;
    const Peer tablet = dial();
    EXPECT_TRUE(eventually([] { return failedAccepts >= 3; }));
    isOutOfDescriptors = false;

    EXPECT_LE(failedAccepts, 1 + (Clock().now() - start) / 100ms);
    EXPECT_TRUE(carries(tablet, accept()));
    EXPECT_EQ(log.count("Too many open files"), 1);
}

}  // namespace
}  // namespace pavo::test
