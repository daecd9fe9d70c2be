#include "host/services/tailscale/tailscale_monitor.h"

#include <gmock/gmock.h>

#include "platform/linux/programs/linux_programs.h"
#include "tests/support/log_recorder.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

constexpr auto timeoutLine = "tailscale status timed out; process terminated";
const std::string printStatus =
    R"(echo '{"Self": {"TailscaleIPs": ["100.64.0.1"]},)"
    R"( "Peer": {"a": {"OS": "iOS", "TailscaleIPs": ["100.64.0.2"]}}}';)";
constexpr auto found = "100.64.0.1 with 1";
constexpr auto nothing = "none with 0";

/// The command is a real script, which runs in the test's folder.
struct TailscaleMonitor : testing::Test {
    void setScript(const std::string& script) {
        writeFile(program, "#!/bin/sh\ncd \"${0%/*}\"\n" + script + "\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }

    void start(ProgramLimits limits = {patience, patience, 1 << 20}) {
        monitor.emplace(programs, main,
                        TailscaleCommand{{folder.path() / "missing", program}, limits});
        monitor->onSelfUpdated = [this](const auto& address, bool) {
            results.push_back(address.value_or("none"));
        };
        monitor->onPeersUpdated = [this](const auto& peers) {
            results.back() += " with " + std::to_string(peers.size());
        };
        monitor->start();
    }

    bool awaitResults(std::size_t count) {
        return main.runUntil([&] { return results.size() >= count; });
    }

    std::string file(const char* name) const { return readFile(folder.path() / name); }

    bool awaitEndOf(const char* pidFile) const {
        const auto status = "/proc/" + std::to_string(std::stoi(file(pidFile))) + "/cmdline";
        return eventually([&] { return readFile(status).empty(); });
    }

    ManualScheduler main;
    TemporaryFolder folder;
    const std::filesystem::path program = folder.path() / "tail scale; $(true)";
    LinuxPrograms programs;
    LogRecorder log;
    std::vector<std::string> results;
    std::optional<PavoTailscaleMonitor> monitor;
};

TEST_F(TailscaleMonitor, PollsEveryFourSecondsExceptDuringAStream) {
    setScript("echo \"$1,$2,$#\" >> runs; head -c 200000 /dev/zero >&2;" + printStatus + "exit 1");
    start();
    main.advance(4s);
    ASSERT_TRUE(awaitResults(2));

    monitor->setStreamingActive(true);
    main.advance(1min);
    monitor->start();
    ASSERT_TRUE(awaitResults(3));
    monitor.reset();

    EXPECT_THAT(results, ElementsAre(found, found, found));
    EXPECT_EQ(file("runs"), "status,--json,2\nstatus,--json,2\nstatus,--json,2\n");
}

TEST_F(TailscaleMonitor, ACommandThatFailsCostsOneEmptyResult) {
    setScript("echo rubbish");
    start();
    ASSERT_TRUE(awaitResults(1));

    const std::function<void()> nextCommands[] = {
        [&] { setScript(printStatus + "yes ' '"); },
        [&] { std::filesystem::permissions(program, std::filesystem::perms::owner_read); },
        [&] { std::filesystem::remove(program); },
        [&] { setScript("yes ' ' | head -c 500000;" + printStatus); },
    };
    for (const auto& prepare : nextCommands) {
        const auto count = results.size();
        prepare();
        main.advance(4s);
        ASSERT_TRUE(awaitResults(count + 1));
    }
    EXPECT_THAT(results, ElementsAre(nothing, nothing, nothing, nothing, found));
    EXPECT_EQ(log.text(), "");
}

TEST_F(TailscaleMonitor, AHangingCommandIsKilledAndCostsOneEmptyResult) {
    setScript("trap '' TERM; sleep 1000");
    start({100ms, 100ms, 1 << 20});

    ASSERT_TRUE(awaitResults(1));
    EXPECT_THAT(results, ElementsAre(nothing));
    EXPECT_EQ(log.count(timeoutLine), 1);
}

TEST_F(TailscaleMonitor, UsesWhatACommandPrintsBeforeItIsEnded) {
    setScript("report() { " + printStatus + " exit; }; trap report TERM; sleep 1000 & wait");
    start({1s, patience, 1 << 20});

    // On a busy machine the script may not get as far as its trap in time.
    ASSERT_TRUE(main.runUntil([&] {
        main.advance(4s);
        return !results.empty() && results.back() == found;
    }));
    EXPECT_TRUE(log.contains(timeoutLine));
}

TEST_F(TailscaleMonitor, DoesNotWaitForAChildThatKeepsTheOutputOpen) {
    setScript("sleep 1000 & echo $! > child;" + printStatus);
    start({patience, 1s, 1 << 20});

    ASSERT_TRUE(awaitResults(1));
    EXPECT_THAT(results, ElementsAre(found));
    EXPECT_TRUE(awaitEndOf("child"));
}

TEST_F(TailscaleMonitor, PollsDoNotPileUpBehindASlowCommand) {
    setScript("until [ -e go ]; do sleep 0.01; done");
    start();
    main.advance(10min);
    writeFile(folder.path() / "go", "");

    ASSERT_TRUE(awaitResults(2));
    EXPECT_FALSE(main.runUntil([&] { return results.size() > 2; }, 300ms));
}

TEST_F(TailscaleMonitor, DestructionKillsTheCommandAndReportsNothing) {
    setScript("trap '' TERM; echo $$ > self; sleep 1000");
    start({1000s, 1000s, 1 << 20});
    ASSERT_TRUE(eventually([&] { return !file("self").empty(); }));

    monitor.reset();
    main.advance(1min);
    EXPECT_TRUE(awaitEndOf("self"));
    EXPECT_THAT(results, testing::IsEmpty());
}

}  // namespace
}  // namespace pavo::test
