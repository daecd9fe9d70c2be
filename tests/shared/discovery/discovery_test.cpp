/*
 * Checks how devices are found and announced through Bonjour. The browser merges several results
 * of one name into a single entry and reports changes on a scheduler that the tests run by hand,
 * so work can be left queued while the browser is stopped or destroyed. The broadcaster ties its
 * advertisement to a listening socket: without the socket nothing may be advertised.
 */
#include <gmock/gmock.h>

#include "shared/discovery/broadcaster.h"
#include "shared/discovery/browser.h"
#include "tests/support/fake_bonjour.h"
#include "tests/support/fake_network.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

TEST(DiscoveredDevice, TellsItsKindFromTheRecordBeforeTheName) {
    // A "kind" in the record settles the matter, so "My iPad" with kind Mac is a Mac. It is
    // compared exactly, and "ipad" therefore matches neither kind, without falling back to the
    // name. The name is searched regardless of case, and a device that gives no hint counts as a
    // Mac.
    const struct {
        PavoDiscoveredDevice device;
        bool isMobile, isMac;
    } cases[] = {
        {{"My iPad", {}, {{"kind", "Mac"}}}, false, true},
        {{"Studio", {}, {{"kind", "iPhone"}}}, true, false},
        {{"Other iPad", {}, {{"kind", "ipad"}}}, false, false},
        {{"Studio IPAD Pro"}, true, false},
        {{"Desk"}, false, true},
    };
    for (const auto& [device, isMobile, isMac] : cases) {
        EXPECT_EQ(device.isMobileDevice(), isMobile) << device.name;
        EXPECT_EQ(device.isMac(), isMac) << device.name;
    }
}

TEST(DiscoveredDevice, FallsBackToTheDefaultPort) {
    // The whole text must be a number within the port range: 70000 is too large and "9400x" has a
    // trailing letter.
    const std::pair<const char*, int> cases[] = {{"9400", 9400},  {"+9400", 9400}, {"70000", 9339},
                                                 {"9400x", 9339}, {"-1", 9339},    {"", 9339}};
    for (const auto& [text, port] : cases) {
        const PavoDiscoveredDevice device{.txtRecord = {{"port", text}}};
        EXPECT_EQ(device.port(), port) << text;
    }
    EXPECT_EQ(PavoDiscoveredDevice{}.port(), 9339);
}

struct Browser : testing::Test {
    Browser() {
        // The callback is set before start(), so no update can be missed. An update without
        // devices still adds a line, which is how "" differs from no update.
        browser->onDevicesUpdated = [this](const auto& devices) {
            auto& line = updates.emplace_back();
            for (const auto& device : devices)
                line += device.name + "@" + device.endpoint.host + ";";
        };
        browser->start();
    }

    void announce(std::vector<BonjourResult> results) {
        bonjour.announce(std::move(results));
        // The browser handles results on the main scheduler, so nothing is reported until it runs.
        main.runUntilIdle();
    }

    ManualScheduler main;
    FakeBonjour bonjour;
    std::vector<std::string> updates;
    // Declared last, so that it is destroyed before the scheduler, the fake and the list that it
    // uses. The optional lets a test destroy it earlier.
    std::optional<PavoBrowser> browser{std::in_place, bonjour, main};
};

TEST_F(Browser, KeepsOneSteadyEntryPerNameWhileAnyResultRemains) {
    // For one name an ordinary address beats a link-local IPv4 one, and that beats a link-local
    // IPv6 one.
    const BonjourResult ipv6{"A", {"fe80::1%wlan0"}}, cable{"A", {"169.254.1.1"}},
        wifi{"A", {"10.0.0.2"}}, wired{"A", {"10.0.1.2"}}, other{"B", {"10.0.0.3"}};

    announce({other, ipv6, cable, wifi});
    // The wired address is listed first and is just as good, yet the entry keeps 10.0.0.2. Nothing
    // has changed then, so five announcements make only four updates.
    announce({wired, other, wifi});
    announce({ipv6, cable});
    announce({ipv6});
    announce({});

    EXPECT_THAT(updates,
                ElementsAre("A@10.0.0.2;B@10.0.0.3;", "A@169.254.1.1;", "A@fe80::1%wlan0;", ""));
}

TEST_F(Browser, BrowsesOnceAndFallsSilentWhenStoppedOrDestroyed) {
    browser->start();
    EXPECT_EQ(bonjour.browserCount(), 1U);
    announce({{"A", {"10.0.0.2"}}});

    // This result is still queued when the browser stops. It must be dropped, and the last known
    // device stays listed.
    bonjour.announce({});
    browser->stop();
    main.runUntilIdle();
    EXPECT_EQ(bonjour.browserCount(), 0U);
    EXPECT_EQ(browser->devices().size(), 1U);

    browser->start();
    bonjour.announce({{"B", {"10.0.0.3"}}});
    // The queued task outlives the browser here and must not touch it when the scheduler runs.
    browser.reset();
    main.runUntilIdle();
    EXPECT_THAT(updates, ElementsAre("A@10.0.0.2;"));
}

struct Broadcaster : testing::Test {
    FakeNetwork network;
    FakeBonjour bonjour;
    PavoBroadcaster broadcaster{network, bonjour};
    const std::vector<PavoTLSCredential> credentials{PavoTLSCredential::generate("host")};
};

TEST_F(Broadcaster, AdvertisesForAsLongAsItListens) {
    std::unique_ptr<Link> accepted;
    broadcaster.onNewConnection = [&](std::unique_ptr<Link> link) { accepted = std::move(link); };

    broadcaster.start("Tablet", 9339, {{"kind", "iPad"}}, credentials);
    // A second start while listening only replaces the record: name and port stay "Tablet" and
    // 9339, but the kind becomes iPhone.
    broadcaster.start("Ignored", 9400, {{"kind", "iPhone"}}, credentials);
    network.connect({"10.0.0.2", 50000}, "host");

    EXPECT_EQ(bonjour.advertised(),
              (BonjourService{"Tablet", "_pavoline._tcp", 9339, {{"kind", "iPhone"}}}));
    EXPECT_NE(accepted, nullptr);

    broadcaster.stop();
    // A change of the record after stopping must not bring the advertisement back.
    broadcaster.updateTXT({});
    EXPECT_FALSE(bonjour.advertised());
    EXPECT_FALSE(network.listening);
}

TEST_F(Broadcaster, AdvertisesNothingWhenItCannotListen) {
    // Missing credentials, port 0 and a failing listener each throw, and none of them may leave an
    // advertisement or a listening state behind.
    EXPECT_THROW(broadcaster.start("Tablet", 9339, {}, {}), PavoTLSError);
    EXPECT_THAT([&] { broadcaster.start("Tablet", 0, {}, credentials); },
                testing::ThrowsMessage<std::runtime_error>("Invalid port 0"));
    network.listenFailure = "Address already in use";
    EXPECT_THROW(broadcaster.start("Tablet", 9339, {}, credentials), std::runtime_error);

    EXPECT_FALSE(broadcaster.isListening());
    EXPECT_FALSE(bonjour.advertised());
}

}  // namespace
}  // namespace pavo::test
