/*
 * Runs the usbmux client against a test daemon in a temporary folder and compares what its
 * delegate was told, kept as strings such as "-7", with what the daemon sent. Reports and retries
 * go through a scheduler that the tests turn by hand, so a reconnection comes only once a test
 * advances the clock. Tests therefore alternate between watching the daemon's count of listeners
 * and running the scheduler until enough reports are in. Detaching an id that was never attached
 * is still reported, which makes it a marker for the end of a sequence.
 */
#include "host/services/usb/usbmux_client.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <plist/plist.h>

#include "tests/support/fake_stream_sockets.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"
#include "tests/support/usbmux_daemon.h"

namespace pavo::test {
namespace {

using namespace std::string_literals;
using testing::ContainsRegex;
using testing::ElementsAre;

// `outside` lands beside the Properties dictionary and `properties` within it, so that a test can
// put a key in the wrong place.
std::string attachment(const std::string& outside, const std::string& properties) {
    return UsbmuxDaemon::propertyList("<key>MessageType</key><string>Attached</string>" + outside +
                                      "<key>Properties</key><dict>" + properties + "</dict>");
}

// The caller owns both the node and the buffer that libplist allocates, so the bytes are copied
// into the string before either is freed.
std::string inBinaryForm(const std::string& xml) {
    plist_t list = nullptr;
    char* bytes = nullptr;
    std::uint32_t size = 0;
    plist_from_xml(xml.data(), xml.size(), &list);
    plist_to_bin(list, &bytes, &size);
    std::string binary(bytes, size);
    std::free(bytes);
    plist_free(list);
    return binary;
}

struct UsbmuxClient : testing::Test, PavoUsbmuxDelegate {
    UsbmuxClient() {
        sockets.setDaemonPath(path);
        client->delegate = this;
    }

    void usbmuxClientDidAttach(const PavoUsbDevice& device) override {
        reports.push_back(fmt::format("+{} {} {} {}", device.deviceId, device.udid, device.name,
                                      device.isPad ? "tablet" : "other"));
    }
    void usbmuxClientDidDetach(const std::string& id) override { reports.push_back("-" + id); }

    // Reaching the count is enough, so tests compare the whole list afterwards to rule out surplus
    // reports.
    bool awaitReports(std::size_t count) {
        return main.runUntil([&] { return reports.size() >= count; });
    }
    // Looks only at the daemon's side and does not turn `main`, so reports may still be pending
    // when it returns.
    bool awaitListeners(std::size_t count) {
        return eventually([&] { return daemon->listenerCount() == count; });
    }

    // The order matters: the path needs the folder, the daemon needs the path, and the client,
    // declared last, is destroyed first, while its sockets, scheduler and delegate's list still
    // exist.
    ManualScheduler main;
    TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / "usbmuxd";
    std::optional<UsbmuxDaemon> daemon{path};
    FakeStreamSockets sockets;
    std::vector<std::string> reports;
    std::optional<PavoUsbmuxClient> client{std::in_place, sockets, main};
};

TEST_F(UsbmuxClient, ReportsTabletsAndOtherDevicesOnWhichTheAppAnswers) {
    const auto app = LinuxStreamSockets().listenOnLoopback();
    client->startMonitoring();
    ASSERT_TRUE(awaitListeners(1));

    // One device for each way of being recognised: 1 by product, 2 by the start of its serial
    // number, 3 by its device class. 4 and 5 have none of these marks, so only the one that
    // answers on port 9339 is reported.
    daemon->attach({.id = 1, .serialNumber = "A", .productId = 4779});
    daemon->attach({.id = 2, .serialNumber = "00008112-B", .productId = 1});
    daemon->broadcast(UsbmuxDaemon::frame(attachment(
        "<key>DeviceID</key><integer>3</integer>",
        "<key>SerialNumber</key><string>C</string><key>DeviceClass</key><string>iPad</string>")));
    daemon->attach({.id = 4, .serialNumber = "D", .productId = 1, .ports = {{9339, app->port()}}});
    daemon->attach({.id = 5, .serialNumber = "E", .productId = 1});
    daemon->detach(12);

    ASSERT_TRUE(awaitReports(5));
    EXPECT_THAT(
        reports,
        ElementsAre("+1 A iPad Pro (Kabel USB) tablet", "+2 00008112-B iPad Pro (Kabel USB) tablet",
                    "+3 C iPad Pro (Kabel USB) tablet", "+4 D iPhone (Kabel USB) other", "-12"));
    // An empty read means the end of the stream: the client has closed its probe of device 4.
    EXPECT_EQ(readUpTo(*app->accept(), 1), "") << "the probe stays open";
}

TEST_F(UsbmuxClient, IgnoresIncompleteMessages) {
    const auto id = "<key>DeviceID</key><integer>3</integer>"s;
    const auto serial = "<key>SerialNumber</key><string>00008112</string>"s;
    client->startMonitoring();
    ASSERT_TRUE(awaitListeners(1));

    // In turn: the id inside Properties instead of beside it, the id as a string, no serial
    // number, a detachment without an id, and no message type.
    for (const auto& payload :
         {attachment("", id + serial), attachment("<key>DeviceID</key><string>3</string>", serial),
          attachment(id, "<key>ProductID</key><integer>4779</integer>"),
          UsbmuxDaemon::propertyList("<key>MessageType</key><string>Detached</string>"),
          UsbmuxDaemon::propertyList(id)}) {
        daemon->broadcast(UsbmuxDaemon::frame(payload));
    }
    // A complete message after the incomplete ones shows that they were skipped without ending the
    // session.
    daemon->detach(7);

    ASSERT_TRUE(awaitReports(1));
    EXPECT_THAT(reports, ElementsAre("-7"));
}

TEST_F(UsbmuxClient, AsksForATunnelInTheDaemonsOwnWords) {
    EXPECT_EQ(client->connect(5, 9339), nullptr);

    const auto request = daemon->requests().at(0);
    // The length is little-endian and counts the header too. Only its low two bytes are computed,
    // the upper two being expected as zero, so the request must stay below 65,536 bytes.
    const std::string length{static_cast<char>(request.size()),
                             static_cast<char>(request.size() >> 8)};
    EXPECT_EQ(request.substr(0, 21), length + "\0\0\1\0\0\0\10\0\0\0\1\0\0\0<?xml"s);
    // The port travels with its two bytes swapped: 9339 is 0x247B, and 0x7B24 is 31524.
    for (const auto* entry :
         {"MessageType</key>\\s*<string>Connect<", "DeviceID</key>\\s*<integer>5<",
          "PortNumber</key>\\s*<integer>31524<", "ProgName</key>\\s*<string>Pavoline<",
          "ClientVersionString</key>\\s*<string>Pavoline 1.0<"}) {
        EXPECT_THAT(request.substr(16), ContainsRegex(entry));
    }
}

// Nothing here advances `main`, so the limit on the wait must not depend on that clock.
TEST_F(UsbmuxClient, GivesUpOnATunnelThatIsNeverGranted) {
    daemon->attach({.id = 5, .isUnresponsive = true});
    EXPECT_EQ(client->connect(5, 9339), nullptr);
}

TEST_F(UsbmuxClient, StartsAfreshAfterABadFrame) {
    // Four bytes of length and twelve zeros make up a bare header of 16 bytes.
    const auto header = [](const std::string& length) { return length + std::string(12, '\0'); };
    const auto detached = UsbmuxDaemon::propertyList(
        "<key>MessageType</key><string>Detached</string>"
        "<key>DeviceID</key><integer>3</integer>");
    // The content is a valid detachment of device 3, so accepting this frame, or the binary form
    // of the same message, would show up as "-3". Byte 8 begins the type field, which is 8 in a
    // regular message.
    auto ofAnotherType = UsbmuxDaemon::frame(detached);
    ofAnotherType[8] = 7;
    // 60,000 levels at 15 bytes each come to about 900,000 bytes, less than the 1,048,577 that the
    // third header below announces, so the depth is tested at a smaller size.
    std::string nested = R"(<?xml version="1.0"?><plist version="1.0">)";
    for (int level = 0; level < 60'000; ++level) nested += "<array>";
    for (int level = 0; level < 60'000; ++level) nested += "</array>";
    client->startMonitoring();

    // The first three announce 15 bytes, less than the header itself, then 16, which leaves no
    // payload, then 1 MiB and one byte.
    for (const auto& bytes :
         {header("\17\0\0\0"s), header("\20\0\0\0"s), header("\1\0\20\0"s),
          UsbmuxDaemon::frame("rubbish"), UsbmuxDaemon::frame("<plist><array/></plist>"),
          UsbmuxDaemon::frame(inBinaryForm(detached)), ofAnotherType,
          UsbmuxDaemon::frame(nested + "</plist>")}) {
        ASSERT_TRUE(awaitListeners(1));
        daemon->broadcast(bytes);
        ASSERT_TRUE(awaitListeners(0));
        // The retry must be scheduled before the clock moves, or the advance would pass it by. It
        // is one second each time: a session that got as far as listening does not lengthen the
        // delay.
        ASSERT_TRUE(main.runUntil([&] { return main.nextDue() == main.now() + 1s; }));
        main.advance(1s);
    }
    EXPECT_TRUE(awaitListeners(1));
    EXPECT_THAT(reports, testing::IsEmpty());
}

TEST_F(UsbmuxClient, AfterABadFrameDetachesOnlyTheDevicesThatTheDaemonNoLongerLists) {
    daemon->attach({.id = 7, .serialNumber = "A"});
    daemon->attach({.id = 8, .serialNumber = "B"});
    client->startMonitoring();
    ASSERT_TRUE(awaitReports(2));

    daemon->detach(8, /*isAnnounced=*/false);
    daemon->broadcast(UsbmuxDaemon::frame("rubbish"));
    // The "-8" is awaited before the clock advances, so it does not depend on the next session.
    // Device 7 stays attached throughout and must be reported neither as gone nor as new.
    ASSERT_TRUE(awaitReports(3));
    ASSERT_TRUE(awaitListeners(0));
    main.advance(1s);
    ASSERT_TRUE(awaitListeners(1));
    daemon->detach(12);

    ASSERT_TRUE(awaitReports(4));
    EXPECT_THAT(reports, ElementsAre("+7 A iPad Pro (Kabel USB) tablet",
                                     "+8 B iPad Pro (Kabel USB) tablet", "-8", "-12"));
}

TEST_F(UsbmuxClient, ADeviceThatLeavesBetweenTwoSessionsIsDetachedByTheNext) {
    daemon->attach({.id = 7, .serialNumber = "A"});
    client->startMonitoring();
    ASSERT_TRUE(awaitReports(1));

    daemon->broadcast(UsbmuxDaemon::frame("rubbish"));
    // Once the retry is pending, the old session has finished its own comparison, so only the next
    // one can notice that 7 has left.
    ASSERT_TRUE(main.runUntil([&] { return main.nextDue() == main.now() + 1s; }));
    daemon->detach(7, /*isAnnounced=*/false);
    daemon->attach({.id = 9, .serialNumber = "C"});
    main.advance(1s);

    ASSERT_TRUE(awaitReports(3));
    EXPECT_THAT(reports, ElementsAre("+7 A iPad Pro (Kabel USB) tablet", "-7",
                                     "+9 C iPad Pro (Kabel USB) tablet"));
}

TEST_F(UsbmuxClient, DetachesTheDevicesOfALostDaemonAndWaitsForTheNext) {
    daemon->attach({.id = 7, .serialNumber = "A"});
    client->startMonitoring();
    ASSERT_TRUE(awaitReports(1));

    daemon.reset();
    ASSERT_TRUE(awaitReports(2));
    main.advance(1s);
    // The first retry finds no daemon, and the delay grows from one second to two. The new daemon
    // must therefore be in place before the second advance.
    ASSERT_TRUE(main.runUntil([&] { return main.nextDue() == main.now() + 2s; }));
    daemon.emplace(path).attach({.id = 1, .serialNumber = "A"});
    main.advance(2s);

    ASSERT_TRUE(awaitReports(3));
    EXPECT_THAT(reports, ElementsAre("+7 A iPad Pro (Kabel USB) tablet", "-7",
                                     "+1 A iPad Pro (Kabel USB) tablet"));
}

TEST_F(UsbmuxClient, MonitorsOnceAndEndsEvenInTheMiddleOfAProbe) {
    client->startMonitoring();
    client->startMonitoring();
    ASSERT_TRUE(awaitListeners(1));
    client->stopMonitoring();
    ASSERT_TRUE(awaitListeners(0));

    daemon->attach({.id = 1});
    daemon->attach({.id = 2, .serialNumber = "B", .productId = 1, .isUnresponsive = true});
    client->startMonitoring();
    // Two requests to listen, one for each monitoring, and the probe of device 2, which gets no
    // answer. `main` has not run since monitoring resumed, so a report of device 1 can only be
    // waiting there when the client is destroyed.
    ASSERT_TRUE(eventually([&] { return daemon->requests().size() == 3; }));
    client.reset();

    // Long enough for any retry or report left behind to show itself.
    main.advance(1min);
    EXPECT_THAT(reports, testing::IsEmpty());
    EXPECT_EQ(sockets.connectionAttempts(), 3);
}

}  // namespace
}  // namespace pavo::test
