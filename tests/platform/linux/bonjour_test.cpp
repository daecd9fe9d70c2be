#include <csignal>
#include <thread>

#include <gmock/gmock.h>

#include "platform/linux/bonjour/avahi_bonjour.h"
#include "shared/discovery/browser.h"
#include "tests/support/bonjour_listing.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

/// A second computer at the far end of the desktop's cable, which advertises the name "Desk".
constexpr auto neighbour = R"sh(unshare --net --mount --uts sh -ec '
    hostname neighbour
    nsenter --target 1 --net ip link set nowhere netns $$
    ip address add 192.0.2.20/24 dev nowhere
    ip link set nowhere up
    mount -t tmpfs tmpfs /run
    mount -t tmpfs tmpfs /etc/avahi/services
    printf "[server]\nenable-dbus=no\nuse-ipv6=no\n" > /run/avahi.conf
    echo "<service-group><name>Desk</name><service><type>_pavoline._tcp</type><port>9400</port>
          </service></service-group>" > /etc/avahi/services/desk.service
    exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f /run/avahi.conf 2>/dev/null')sh";

struct Avahi : testing::Test {
    void start() { browser.emplace(bonjour.emplace(), main).start(); }

    std::unique_ptr<Advertisement> advertise(std::string name, TxtRecord txt = {}) {
        return bonjour->advertise({std::move(name), "_pavoline._tcp", 9339, std::move(txt)});
    }

    bool awaitDevices(const std::vector<PavoDiscoveredDevice>& devices) {
        return main.runUntil([&] { return browser->devices() == devices; });
    }

    static bool awaitListing(const testing::Matcher<std::string>& matcher) {
        return eventually([&] {
            const auto listing = bonjourListing(/*isResolved=*/true);
            return listing && matcher.Matches(*listing);
        });
    }

    const Endpoint here{"192.0.2.10", 9339};
    TestScheduler main;
    LogRecorder log;
    std::optional<AvahiBonjour> bonjour;
    std::optional<PavoBrowser> browser;
};

TEST_F(Avahi, APublishedServiceAppearsWithItsRecordAndDisappearsAgain) {
    start();
    BackgroundProcess tablet(
        "avahi-publish -s 'Zoë’s iPad' _pavoline._tcp 9339 kind=iPad usbIP= flag a=b=c");
    EXPECT_TRUE(awaitDevices(
        {{"Zoë’s iPad", here, {{"kind", "iPad"}, {"usbIP", ""}, {"flag", ""}, {"a", "b=c"}}}}));

    tablet.signal(SIGTERM);
    EXPECT_TRUE(awaitDevices({}));
}

TEST_F(Avahi, AnAdvertisementFollowsItsRecordAndEndsWithItsOwner) {
    start();
    auto advertisement = advertise("Desk", {{"kind", "Mac"}});
    EXPECT_TRUE(awaitListing(testing::HasSubstr(";192.0.2.10;9339;\"kind=Mac\"\n")));
    EXPECT_TRUE(awaitDevices({{"Desk", here, {{"kind", "Mac"}}}}));

    advertisement->updateTxt({{"wifiIP", "192.0.2.10"}});
    EXPECT_TRUE(awaitDevices({{"Desk", here, {{"wifiIP", "192.0.2.10"}}}}));

    advertisement.reset();
    EXPECT_TRUE(awaitListing(testing::IsEmpty()));
}

TEST_F(Avahi, BrowsingAndAdvertisingOutliveADaemonThatStartsLateAndRestarts) {
    mustRun("test-desktop stop avahi");
    start();
    const auto advertisement = advertise("Desk");
    ASSERT_TRUE(eventually([&] { return log.contains("until avahi-daemon runs"); }));

    mustRun("test-desktop start avahi");
    EXPECT_TRUE(awaitDevices({{"Desk", here}}));

    mustRun("test-desktop stop avahi");
    EXPECT_TRUE(awaitDevices({}));
    advertisement->updateTxt({{"kind", "Mac"}});

    mustRun("test-desktop start avahi");
    EXPECT_TRUE(awaitDevices({{"Desk", here, {{"kind", "Mac"}}}}));
    EXPECT_EQ(log.count("until avahi-daemon runs"), 2);
}

TEST_F(Avahi, ANameThatIsTakenOnThisComputerGetsANumber) {
    start();
    const auto first = advertise("Desk");
    const auto second = advertise("Desk", {{"deviceId", "2"}});
    EXPECT_TRUE(awaitDevices({{"Desk", here}, {"Desk #2", here, {{"deviceId", "2"}}}}));
}

TEST_F(Avahi, AClashWithAnotherComputerLeavesBothAdvertised) {
    start();
    const BackgroundProcess computer(neighbour);
    ASSERT_TRUE(awaitDevices({{"Desk", {"192.0.2.20", 9400}}}));

    // Either side may give way. The pause makes it ours: for half a second after sending a record,
    // the neighbour would not repeat it to defend its name.
    std::this_thread::sleep_for(600ms);
    const auto advertisement = advertise("Desk");
    EXPECT_TRUE(main.runUntil([&] { return browser->devices().size() > 1; }));
    EXPECT_TRUE(awaitListing(testing::HasSubstr(";9339;")));
}

TEST_F(Avahi, ALongNameIsCutBetweenCharacters) {
    start();
    const std::string fitting(62, 'a');
    const auto advertisement = advertise(fitting + "é and more");
    EXPECT_TRUE(awaitDevices({{fitting, here}}));
}

}  // namespace
}  // namespace pavo::test
