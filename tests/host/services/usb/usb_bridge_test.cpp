#include "host/services/usb/usb_bridge.h"

#include <gmock/gmock.h>

#include "platform/random.h"
#include "tests/support/fake_stream_sockets.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::test {
namespace {

using Socket = std::unique_ptr<StreamSocket>;

bool hasEnded(const Socket& socket) {
    return readUpTo(*socket, 1).empty();
}

/// Far more than the sockets hold, so every hop takes it in parts.
bool carriesIntact(const Socket& from, const Socket& to) {
    const auto bytes = secureRandomBytes(4 << 20);
    const std::jthread writer([&] { from->write(bytes); });
    return readUpTo(*to, bytes.size()) == asText(bytes);
}

std::ptrdiff_t openDescriptors() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

struct UsbBridge : testing::Test {
    UsbBridge() {
        daemon->attach(tablet);
        bridge.onBridgeFailed = [this](const std::string& text) { failures.push_back(text); };
    }

    struct Connection {
        Socket host, tablet;
    };
    Connection connect(std::uint16_t port) { return {connectToLoopback(port), app->accept()}; }

    ManualScheduler main;
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "usbmuxd";
    LinuxStreamSockets sockets;
    const std::unique_ptr<LoopbackListener> app = sockets.listenOnLoopback();
    const UsbmuxDaemon::Device tablet{.id = 1, .ports = {{9339, app->port()}}};
    std::optional<UsbmuxDaemon> daemon{path};
    std::vector<std::string> failures;
    PavoUsbmuxClient usbmux{sockets, main, path};
    PavoUsbBridge bridge{sockets, usbmux, main};
};

TEST_F(UsbBridge, CarriesBytesBothWaysAtOnceAlsoAfterADaemonRestart) {
    const auto port = bridge.start(1, 9339).value();
    for (int round = 0; round < 2; ++round) {
        const auto link = connect(port);
        auto upward = std::async([&] { return carriesIntact(link.tablet, link.host); });
        EXPECT_TRUE(carriesIntact(link.host, link.tablet));
        EXPECT_TRUE(upward.get());

        daemon.emplace(path).attach(tablet);
        EXPECT_TRUE(hasEnded(link.host));
    }
}

TEST_F(UsbBridge, EndsEachConnectionOnItsOwnAndKeepsNothingOfIt) {
    const auto port = bridge.start(1, 9339).value();
    const auto staying = connect(port);
    ASSERT_TRUE(carriesIntact(staying.host, staying.tablet));
    const auto descriptorsBefore = openDescriptors();

    for (const bool tabletCloses : {true, false}) {
        auto link = connect(port);
        auto& closing = tabletCloses ? link.tablet : link.host;
        closing->write(asBytes("bye"));
        closing.reset();
        EXPECT_EQ(readUpTo(*(tabletCloses ? link.host : link.tablet), 10), "bye");
    }

    EXPECT_TRUE(main.runUntil([&] { return openDescriptors() <= descriptorsBefore; }));
    EXPECT_TRUE(carriesIntact(staying.tablet, staying.host));
}

TEST_F(UsbBridge, HoldsTheHostBackWhenTheTabletStopsReading) {
    const auto link = connect(bridge.start(1, 9339).value());
    link.host->setTimeLimit(200ms);

    const Bytes block(4096);
    std::size_t taken = 0;
    while (link.host->write(block)) taken += block.size();

    // More than half of it sits in the test's own sockets.
    EXPECT_LT(taken, 1'500'000U);
}

TEST_F(UsbBridge, TurnsEachClientAwayWithAHintWhileTheAppIsClosed) {
    const auto port = bridge.start(1, 9400).value();
    EXPECT_TRUE(hasEnded(connectToLoopback(port)));
    EXPECT_TRUE(hasEnded(connectToLoopback(port)));

    main.runUntilIdle();
    EXPECT_EQ(failures, std::vector<std::string>(2,
                                                 "Open the Pavoline app on your iPad (screen "
                                                 "awake), then try connecting again."));
}

TEST_F(UsbBridge, RestartingEndsConnectionsAndPendingRequestsWithoutAFailure) {
    const auto link = connect(bridge.start(1, 9339).value());
    daemon->attach({.id = 2, .isUnresponsive = true});

    const auto waiting = connectToLoopback(bridge.start(2, 9339).value());
    EXPECT_TRUE(hasEnded(link.host));
    EXPECT_TRUE(hasEnded(link.tablet));
    ASSERT_TRUE(eventually([&] { return daemon->requests().size() == 2; }));

    const auto fresh = connect(bridge.start(1, 9339).value());
    EXPECT_TRUE(hasEnded(waiting));
    EXPECT_TRUE(carriesIntact(fresh.host, fresh.tablet));

    bridge.stop();
    bridge.stop();
    EXPECT_TRUE(hasEnded(fresh.host));
    main.runUntilIdle();
    EXPECT_THAT(failures, testing::IsEmpty());
}

TEST_F(UsbBridge, ListensOnlyFromASuccessfulStartToTheStop) {
    FakeStreamSockets scarce;
    PavoUsbBridge other(scarce, usbmux, main);
    EXPECT_EQ(other.start(1, 9339), FakeStreamSockets::defaultPort);
    EXPECT_TRUE(scarce.isListening());

    scarce.setListenerPort(std::nullopt);
    EXPECT_EQ(other.start(1, 9339), std::nullopt);
    EXPECT_FALSE(scarce.isListening());
}

}  // namespace
}  // namespace pavo::test
