// A tablet that has its key and uses it to send the real program every control message it can
// think of, on a desktop like one where that once kept the host from answering anyone.
//
// PAVOLINE_HOSTILE_SECONDS sets how long it sends; PAVOLINE_HOSTILE_SEED replays a run.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "tests/support/control_mutator.h"
#include "tests/support/host_program.h"
#include "tests/support/link_probe.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// Within this, CI sees every kind of message a few thousand times.
constexpr Seconds defaultHostility{75};

/// A host that is well answers a new link's ping as soon as its main thread has made the link its
/// tablet's, or closes the link at once if it has a tablet already. A host that hangs does neither,
/// ever. The tablet's work takes the main thread a piece at a time, so a new link waits behind one
/// piece at most: in a release build, on a machine with two busy threads to each core, the slowest
/// probe settled within a second, and with the address sanitizer within half of one. The longest
/// piece is a stream start that waits for capture to let go of its display.
///
/// The network's thread answers the tablet's own pings, however busy the main thread is. It reads
/// them behind the flood: in release and with the address sanitizer the slowest took a fifth of a
/// second or less on that machine.
///
/// The thread sanitizer makes both several times slower (the slowest probe 3.3 s, the slowest ping
/// just over a second), and more so beside the other tests. The bounds leave room for that, and
/// none for a host that stops.
#ifdef __SANITIZE_THREAD__
constexpr auto answerLimit = 30s;
constexpr auto pingLimit = 10s;
#else
constexpr auto answerLimit = 10s;
constexpr auto pingLimit = 1s;
#endif

/// Often enough that no hang goes unseen, seldom enough that the probes do not become the load.
constexpr auto probeInterval = 200ms;

constexpr Size tabletPanel{2388, 1668};

struct HostileRun {
    Seconds length;
    std::uint64_t seed;
};

HostileRun hostileRunFromEnvironment() {
    HostileRun run{defaultHostility, std::random_device()()};
    if (const char* seconds = std::getenv("PAVOLINE_HOSTILE_SECONDS")) {
        run.length = Seconds(std::stoll(seconds));
    }
    if (const char* seed = std::getenv("PAVOLINE_HOSTILE_SEED")) run.seed = std::stoull(seed);
    return run;
}

/// What the probes found, and when.
struct Watch {
    int answered = 0;
    int turnedAway = 0;
    int keyRefused = 0;
    Duration slowest{};
    std::vector<std::string> lapses;
};

/// How the host answered the tablet's own pings. One that its link did not outlive tells nothing.
struct OwnPings {
    void takeStock(const TabletView& view) {
        for (const auto& ping : view.pings) {
            if (!ping.answered) continue;
            answered += 1;
            slowest = std::max(slowest, *ping.answered - ping.sent);
        }
    }

    int answered = 0;
    Duration slowest{};
};

/// The desktop of the machine where a tablet once stopped the host: a monitor of 1920×1080, a
/// panel of 30 pixels along its bottom, and the program on its first start, so with its setup
/// assistant open.
class HostileTablet : public testing::Test {
protected:
    HostileTablet() {
        mustRun("xrandr --output DUMMY0 --mode 1920x1080");
        mustRun("test-desktop stop tray");
        const auto panelSettings = folder.path() / "tint2rc";
        writeFile(panelSettings,
                  "panel_items = S\npanel_size = 100% 30\npanel_position = bottom center "
                  "horizontal\nstrut_policy = follow_size\n");
        panel.emplace("tint2 -c " + panelSettings.string() + " >/dev/null 2>&1");
        EXPECT_TRUE(eventually([] { return workArea().height == 1050; }));

        host.start();
        host.awaitListening();
        EXPECT_TRUE(eventually([] {
            return shell("xwininfo -name 'Pavoline Setup Assistant' >/dev/null 2>&1").status == 0;
        }));
    }

    void TearDown() override {
        const std::string log = host.log();
        EXPECT_THAT(log, Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(log, Not(HasSubstr("runtime error")));
        if (HasFailure()) {
            constexpr std::size_t shown = 20'000;
            fmt::print("The host's log ends:\n{}\n",
                       log.substr(log.size() - std::min(log.size(), shown)));
        }
    }

    /// Probes the host until `stop`, and tells what it found.
    Watch watch(const TestTablet& tablet, std::stop_token stop, Instant start) {
        Watch found;
        LinkProbe probe(network);
        while (!stop.stop_requested()) {
            const Instant dialled = Clock().now();
            switch (probe.probe(TabletNetwork::hostAddress, host.code().port, tablet.key(),
                                answerLimit)) {
                case LinkProbe::Outcome::answered: found.answered += 1; break;
                case LinkProbe::Outcome::turnedAway: found.turnedAway += 1; break;
                case LinkProbe::Outcome::keyRefused: found.keyRefused += 1; break;
                case LinkProbe::Outcome::unsettled:
                    found.lapses.push_back(fmt::format(
                        "a link dialled {:.1f} s in was neither answered nor closed within {} ms",
                        Seconds(dialled - start).count(),
                        std::chrono::milliseconds(answerLimit).count()));
                    break;
            }
            if (const Duration took = Clock().now() - dialled; took < answerLimit)
                found.slowest = std::max(found.slowest, took);
            std::this_thread::sleep_for(probeInterval);
        }
        return found;
    }

    TemporaryFolder folder;
    std::optional<BackgroundProcess> panel;
    const TabletNetwork network;
    HostProgram host{HostProgram::Past::firstStart};
};

TEST_F(HostileTablet, NeitherStopsTheHostNorKeepsTheNextTabletOut) {
    const HostileRun run = hostileRunFromEnvironment();
    const std::string replay =
        fmt::format("seed {0}; replay with PAVOLINE_HOSTILE_SEED={0} PAVOLINE_HOSTILE_SECONDS={1}",
                    run.seed, run.length.count());
    fmt::print("Hostile tablet for {} s, {}\n", run.length.count(), replay);
    std::fflush(stdout);
    SCOPED_TRACE(replay);

    TestTablet tablet({.panel = tabletPanel, .decodesVideo = false, .network = &network});
    tablet.pair(host.code());
    tablet.dial();
    ASSERT_TRUE(eventually([&] { return !tablet.view().frames.empty(); }));

    const Instant start = Clock().now();
    Watch found;
    std::jthread watcher(
        [&](std::stop_token stop) { found = watch(tablet, std::move(stop), start); });

    ControlMutator mutator(run.seed);
    std::mt19937_64 pacing(run.seed);
    int links = 1;
    OwnPings pings;
    Instant lastPing = start;
    while (Clock().now() < start + run.length) {
        if (const auto view = tablet.view(); view.hasEnded || view.failure) {
            pings.takeStock(view);
            tablet.dial();
            links += 1;
        } else if (view.last<PavoWelcome>() && Clock().now() - lastPing >= probeInterval) {
            tablet.ping();
            lastPing = Clock().now();
        }
        // About a hundred a write, as fast as the host reads them.
        for (auto count = std::uniform_int_distribution(80, 120)(pacing); count > 0; --count) {
            tablet.send(PavoPacket{.type = PavoPacketType::control,
                                   .payload = mutator.next(tablet.hello())});
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution(0, 20)(pacing)));
    }
    watcher.request_stop();
    watcher.join();
    EXPECT_TRUE(eventually([&] {
        const auto view = tablet.view();
        return view.hasEnded || std::ranges::all_of(view.pings, [](const auto& ping) {
                   return ping.answered.has_value();
               });
    }));
    pings.takeStock(tablet.view());
    fmt::print(
        "Sent {} messages ({:.1f} MB) on {} links; probes answered {}, turned away {}, "
        "refused {}; the slowest settled in {} ms; the tablet's own {} pings were answered "
        "within {} ms\n",
        mutator.messageCount(), static_cast<double>(mutator.byteCount()) / 1e6, links,
        found.answered, found.turnedAway, found.keyRefused,
        std::chrono::duration_cast<std::chrono::milliseconds>(found.slowest).count(),
        pings.answered,
        std::chrono::duration_cast<std::chrono::milliseconds>(pings.slowest).count());
    EXPECT_THAT(found.lapses, IsEmpty());
    EXPECT_GT(pings.answered, 0);
    EXPECT_LT(pings.slowest, pingLimit);
    // Most probes must have told something of the main thread.
    EXPECT_GT(found.answered + found.turnedAway, found.keyRefused);

    // The tablet, coming back as itself, is welcomed and streams. Until the host has seen the
    // last link go, it turns the new one away, and the tablet tries again.
    tablet.hangUp();
    ASSERT_TRUE(eventually([&] { return tablet.view().hasEnded; }));
    EXPECT_TRUE(eventually([&] {
        const auto view = tablet.view();
        if (view.hasEnded || view.failure) tablet.dial();
        return view.last<PavoWelcome>() && !view.frames.empty();
    }));

    host.process().signal(SIGTERM);
    EXPECT_TRUE(eventually([&] { return host.process().exitStatus().has_value(); }, 10s));
    EXPECT_EQ(host.process().exitStatus(), 0);
}

}  // namespace
}  // namespace pavo::test
