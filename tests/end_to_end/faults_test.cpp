/*
 * Runs the host as a process of its own and breaks it, or something it leans on, while a paired
 * tablet connects or streams. The fixture has the host listening before each test body begins; the
 * faults then come as signals, as commands that stop desktop services, or as traffic on the port.
 * What came of them is read from outside, in the host's log, its exit status, the tablet's view
 * and the state of the X server. Most expectations poll, since the other processes answer in their
 * own time.
 */
#include <csignal>
#include <random>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux/file_descriptor.h"
#include "platform/linux/x11/x_connection.h"
#include "tests/support/bonjour_listing.h"
#include "tests/support/host_program.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The log line that the test of a taken port waits for spells this number out, so the two must
// change together.
constexpr std::uint16_t port = 9339;

FileDescriptor tcpSocket(int family) {
    return FileDescriptor(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

// A bare TCP link that says nothing by itself. A failed connect throws, which ends the whole test
// and not just this helper.
FileDescriptor linkToHost() {
    FileDescriptor link = tcpSocket(AF_INET);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(link.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::system_error(errno, std::generic_category(), "connect");
    }
    return link;
}

Bytes randomBytes(std::mt19937& random, std::size_t count) {
    Bytes bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

/// The real program, with all in its log that it can be made to say.
class Faults : public testing::Test {
protected:
    Faults() {
        host.start();
        host.awaitListening();
    }

    // Also runs after tests that ended with the host gone, so the log and the code are read here
    // without a live process.
    void TearDown() override {
        EXPECT_THAT(host.log(), Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(host.log(), Not(HasSubstr("runtime error")));
        EXPECT_THAT(host.log(), Not(HasSubstr(*host.code().pairingToken)));
        EXPECT_THAT(host.log(), Not(HasSubstr(host.code().transportCredential->secret)));
    }

    /// The statistics come from the host's main thread, so they show that it has not hung.
    [[nodiscard]] static bool streamsTo(TestTablet& tablet) {
        // Dials once and never again, so the tablet must be paired and the host free to take it
        // beforehand.
        tablet.dial();
        return eventually([&] { return tablet.view().picture && !tablet.view().stats.empty(); });
    }

    /// Until the host has seen the link go: one that the tablet dials before then finds the host
    /// busy, and is closed.
    void hangUp(TestTablet& tablet) const {
        const auto losses = [&] { return timesLogged("connection lost while streaming"); };
        // The log keeps the lines of earlier losses, so only a higher count, say from 1 to 2,
        // tells that this link was the one lost.
        const auto lossesBefore = losses();
        tablet.hangUp();
        EXPECT_TRUE(eventually([&] { return losses() > lossesBefore; }));
    }

    // The kernel gives the figure in kB: a line `VmRSS: 51200 kB` yields 51200, and so 50. The
    // doubled braces are how fmt writes single ones for awk.
    double residentMegabytes() {
        return std::stod(mustRun(fmt::format("awk '/VmRSS/ {{ print $2 }}' /proc/{}/status",
                                             host.process().pid()))) /
               1024;
    }

    void quitHost() {
        host.process().signal(SIGTERM);
        EXPECT_EQ(awaitExit(), 0);
    }

    std::size_t timesLogged(std::string_view text) const {
        const std::string log = host.log();
        std::size_t count = 0;
        // Counts within one copy of the log. The search resumes one character after each match's
        // start, so overlapping matches count too: "aa" is in "aaa" twice.
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    bool logs(std::string_view text) const { return timesLogged(text) > 0; }

    std::optional<int> awaitExit() {
        // The wait's own result can be dropped: if the host is still running, the status returned
        // is empty, and that equals no exit code a caller compares it with.
        static_cast<void>(eventually([&] { return host.process().exitStatus().has_value(); }));
        return host.process().exitStatus();
    }

    // xrandr writes a geometry as width x height + x + y, so this finds an output whose left edge
    // is at x = 2560, level with the top.
    static bool hasVirtualDisplay() {
        return mustRun("xrandr --current").find("+2560+0") != std::string::npos;
    }

    static int heldModifiersAndButtons() {
        const XConnection x;
        return x.ask(xcb_query_pointer, xcb_query_pointer_reply, x.root())->mask;
    }

    /// The system bus is the first process of the buses, and the X server that of the display.
    static void endFirstProcessOf(const std::string& service) {
        mustRun("kill $(head -n 1 /run/desktop/" + service + ".pids)");
    }

    // Must stay above `host`: members are built in order of declaration, so the variable is set
    // before the constructor's body starts the program.
    const ScopedVariable privateLog{"PAVOLINE_LOG_PRIVATE", "1"};
    const TabletNetwork network;
    HostProgram host;
};

TEST_F(Faults, AfterAKillInMidRotationTheDesktopIsCleanedAndTheNewKeyGetsIn) {
    // The tablet receives the new key but does not confirm it, so the kill below falls between the
    // two halves of a rotation.
    TestTablet tablet({.acknowledgesRotation = false, .network = &network});
    tablet.pair(host.code());
    ASSERT_TRUE(streamsTo(tablet));
    const auto rotation = tablet.view().last<PavoCredentialRotate>().value();
    ASSERT_TRUE(eventually([&] { return logs("Input activated"); }));
    constexpr std::uint16_t leftShift = 0xE1;
    tablet.touch("began", 0.5, 0.5);
    tablet.press({.isSpecial = true, .keyCode = leftShift, .isKeyDown = true, .modifierFlags = 2});
    // Shift is 1 and the first button 256, so the mask must be exactly 257; another modifier held
    // on the desktop would fail this.
    ASSERT_TRUE(eventually(
        [] { return heldModifiersAndButtons() == (XCB_MOD_MASK_SHIFT | int{XCB_BUTTON_MASK_1}); }));

    // SIGKILL cannot be caught, so the host has no chance to tidy up, and the display and the held
    // input are left for the next start to clear.
    host.process().signal(SIGKILL);
    ASSERT_TRUE(awaitExit());
    EXPECT_TRUE(hasVirtualDisplay());

    host.start();
    host.awaitListening();
    // Checked without polling: the cleaning must be over by the time the host listens.
    EXPECT_FALSE(hasVirtualDisplay());
    EXPECT_EQ(heldModifiersAndButtons(), 0);
    ASSERT_TRUE(streamsTo(tablet));
    EXPECT_EQ(tablet.view().keyIdentity, rotation.identity);
    EXPECT_THAT(host.log(), Not(HasSubstr(rotation.secret)));
}

TEST_F(Faults, AHostThatFindsItsPortTakenListensOnceItIsFree) {
    quitHost();
    FileDescriptor holder = tcpSocket(AF_INET6);
    sockaddr_in6 address{.sin6_family = AF_INET6, .sin6_port = htons(port)};
    // The address is left zero, which means every interface. Binding is retried, as the port may
    // not be free at the first attempt.
    ASSERT_TRUE(eventually([&] {
        return bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }));
    ASSERT_EQ(listen(holder.get(), 1), 0);
    host.start();
    EXPECT_TRUE(eventually([&] { return logs("Port 9339: Address already in use"); }));

    // Gives up the port. Nothing restarts the host here, so it has to try again by itself.
    holder = FileDescriptor();
    host.awaitListening();
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    EXPECT_TRUE(streamsTo(tablet));
}

TEST_F(Faults, ATabletGetsInPastSilenceAndGarbageAndOutlivesFloodsOfItsOwn) {
    // A fixed seed, so that each run sends the same bytes.
    std::mt19937 random(7);
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    {
        // Keeps all 105 links open while the tablet dials; they close at the end of this block.
        std::vector<FileDescriptor> strangers;
        for (int silent = 0; silent < 100; ++silent) strangers.push_back(linkToHost());
        for (int noisy = 0; noisy < 5; ++noisy) {
            strangers.push_back(linkToHost());
            const Bytes noise = randomBytes(random, 65'536);
            static_cast<void>(write(strangers.back().get(), noise.data(), noise.size()));
        }
        ASSERT_TRUE(streamsTo(tablet));
    }

    // Measured once the stream runs, so that the growth allowed below is for the flood and not for
    // starting up.
    const double resident = residentMegabytes();
    for (int ping = 0; ping < 50'000; ++ping) tablet.ping();
    for (int packet = 0; packet < 3'000; ++packet) {
        // Types run from 1 to 12, a draw of 25 giving 1 + 1 = 2, and payloads from 0 to 1999
        // bytes.
        tablet.send({.type = static_cast<PavoPacketType>(1 + random() % 12),
                     .payload = randomBytes(random, random() % 2'000)});
    }
    const auto statsSoFar = tablet.view().stats.size();
    // Takes three new reports: with 4 so far, it waits for the 7th.
    EXPECT_TRUE(eventually([&] { return tablet.view().stats.size() > statsSoFar + 2; }));
    EXPECT_LT(residentMegabytes(), resident + 50);

    hangUp(tablet);
    EXPECT_TRUE(streamsTo(tablet));
}

TEST_F(Faults, NoPairingIsLostWhileTheKeyringIsGone) {
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    ASSERT_TRUE(streamsTo(tablet));
    mustRun("test-desktop stop keyring");
    hangUp(tablet);
    EXPECT_TRUE(streamsTo(tablet));

    // The tablet's own hang-up, without the wait for the host to notice, since the host is about
    // to quit anyway.
    tablet.hangUp();
    mustRun("test-desktop start keyring");
    quitHost();
    host.start();
    host.awaitListening();
    EXPECT_TRUE(streamsTo(tablet));
}

TEST_F(Faults, AStreamOutlivesTheSoundServerAndAvahiGoingAndComingBack) {
    const auto soundStarts = [&] { return timesLogged("audio output registered"); };
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    ASSERT_TRUE(streamsTo(tablet));
    ASSERT_TRUE(eventually([&] { return !tablet.view().sound.empty() && soundStarts() == 1; }));

    mustRun("test-desktop stop sound && test-desktop stop avahi");
    EXPECT_TRUE(eventually([&] { return logs("Audio stream output unavailable"); }));
    const auto statsSoFar = tablet.view().stats.size();
    EXPECT_TRUE(eventually([&] { return tablet.view().stats.size() > statsSoFar + 2; }));

    mustRun("test-desktop start sound && test-desktop start avahi");
    EXPECT_TRUE(eventually([&] { return soundStarts() == 2; }));
    // No listing at all counts as not found, so the polling goes on.
    EXPECT_TRUE(eventually([] {
        return bonjourListing(/*isResolved=*/false).value_or("").find("test-desktop") !=
               std::string::npos;
    }));
    EXPECT_FALSE(tablet.view().hasEnded);
}

TEST_F(Faults, UnderAFloodOfRequestsItStillQuitsCleanly) {
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    ASSERT_TRUE(streamsTo(tablet));

    // Each request asks for the opposite of the one before, so none merely repeats the last.
    for (int i = 0; i < 2000; ++i) {
        tablet.send(PavoScreenModeChange{PavoScreenMode::mirror});
        tablet.send(PavoScreenModeChange{PavoScreenMode::extend});
    }
    ASSERT_TRUE(eventually([&] { return logs("dropping some"); }));
    host.process().signal(SIGTERM);

    EXPECT_EQ(awaitExit(), 0);
    EXPECT_FALSE(hasVirtualDisplay());
}

TEST_F(Faults, ATabletGetsItsStreamAfterTheSystemBusHasGone) {
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    // The tablet has not dialled yet, so its whole stream must start without the bus.
    endFirstProcessOf("buses");
    ASSERT_TRUE(eventually([&] { return logs("No discovery"); }));

    EXPECT_TRUE(streamsTo(tablet));
    host.process().signal(SIGTERM);
    EXPECT_EQ(awaitExit(), 0);
}

TEST_F(Faults, ItEndsWithTheXServer) {
    TestTablet tablet({.network = &network});
    tablet.pair(host.code());
    ASSERT_TRUE(streamsTo(tablet));

    // The other threads are busy when the end comes.
    SerialQueue requests("requests");
    // Declared after the tablet, which the callback holds by reference, so that the handle and the
    // queue are destroyed before it.
    const Handle asking = requests.every(1ms, [&] { tablet.send(PavoKeyframeRequest{"test"}); });
    endFirstProcessOf("display");
    EXPECT_EQ(awaitExit(), EXIT_FAILURE);
    EXPECT_THAT(host.log(), HasSubstr("X11 connection broke"));
}

}  // namespace
}  // namespace pavo::test
