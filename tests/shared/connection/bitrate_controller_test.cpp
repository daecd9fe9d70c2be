/*
 * Plays samples of connection health through the bitrate controller, one per tick, and compares
 * its decisions with expected traces. The controller remembers earlier ticks, so each case starts
 * with a new one, and the order of calls within a case matters. The later tests check when its
 * counters start over and which reason comes with a change.
 */
#include "shared/connection/bitrate_controller.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace pavo::test {
namespace {

using Controller = PavoBitrateController;
using Sample = Controller::Sample;
using enum PavoTransportType;
using enum StreamQuality;

/// Follows the decisions as the host does, and writes them down: a bitrate, "-" or "abort".
std::string run(Controller& controller, Sample sample, std::size_t ticks) {
    std::string trace;
    while (ticks-- > 0) {
        const auto decision = controller.decide(sample);
        if (const auto* change = std::get_if<Controller::SetBitrate>(&decision)) {
            // Only the bitrate is fed back; drops, queue and round trip stay as given, so a trace
            // shows the answer to conditions that do not improve.
            sample.currentBitrateMbps = change->newBitrateMbps;
            trace += std::to_string(change->newBitrateMbps);
        } else {
            trace += std::holds_alternative<Controller::Hold>(decision) ? "-" : "abort";
        }
        // Leaves no space at the end, so a trace of n ticks holds n - 1 spaces. The caller counts
        // on this to work out the ticks.
        if (ticks > 0) trace += ' ';
    }
    return trace;
}

TEST(BitrateController, AnswersSteadyConditions) {
    // Several rows sit on both sides of a limit. A round trip of 144 ms with little queued is
    // excused, 145 ms is not; in manual mode 325'000 pending bytes are tolerated and 325'001 lead
    // to a cut.
    const struct {
        const char* what;
        Sample sample;  // Drops, pending bytes, round trip, transport, quality, ProMotion, bitrate.
        // One entry per tick. "27 - 22 -" means a cut from 32 to 27, a tick of waiting, a cut to
        // 22 and another wait. In the starving case at 8, seven holds lead to an abort on the
        // eighth tick, after which counting starts over; from 10, the first tick goes into the cut
        // to 8.
        std::string trace;
    } cases[] = {
        {"ramps up", {0, 0, 5, usb, automatic, false, 60}, "- 63 66 69 73 76 80 83"},
        {"stops at the ceiling", {0, 0, 5, wifi, automatic, true, 51}, "- 54 55 -"},
        {"excuses an empty queue", {0, 120'000, 144, wifi, automatic, false, 32}, "- 35"},
        {"but not this much", {0, 0, 145, wifi, automatic, false, 32}, "27"},
        {"cools down", {0, 200'000, 100, wifi, automatic, false, 32}, "27 - 22 -"},
        {"cuts hard when severe", {0, 0, 270, wifi, automatic, false, 45}, "29 - 18"},
        {"never waits with drops", {2, 0, 300, wifi, automatic, false, 20}, "15 11 8 -"},
        {"is strict on a cable", {0, 0, 25, usb, automatic, false, 60}, "51"},
        {"is lenient on a tunnel", {0, 600'000, 250, vpn, automatic, false, 16}, "- 19"},
        {"starves at the floor",
         {0, 700'000, 20, wifi, automatic, false, 8},
         "- - - - - - - abort -"},
        {"and only there", {0, 700'000, 20, wifi, automatic, false, 10}, "8 - - - - - - - abort"},
        {"manual: severe", {0, 0, 300, wifi, balanced, false, 38}, "- 25 - 16 - 10 - 9 - -"},
        {"manual: mild", {1, 400'000, 100, wifi, smooth, false, 8}, "- 6 - 4 - -"},
        {"manual: queue", {0, 325'001, 100, wifi, balanced, false, 38}, "- 30"},
        {"manual: no emergency", {0, 325'000, 100, wifi, balanced, false, 38}, "- - -"},
        {"manual: many drops", {3, 650'000, 20, wifi, balanced, false, 38}, "- 30"},
        {"manual: and a full queue", {3, 650'001, 20, wifi, balanced, false, 38}, "- 25"},
        {"manual: recovers", {0, 0, 5, wifi, balanced, false, 29}, "- - - 33 - 37 - 38 - -"},
        {"takes any round trip", {0, 0, INT64_MAX, wifi, automatic, false, 45}, "29"},
    };
    for (const auto& [what, sample, trace] : cases) {
        Controller controller;
        // "- 63 66" has two spaces and so runs three ticks.
        EXPECT_EQ(run(controller, sample, std::ranges::count(trace, ' ') + 1), trace) << what;
    }
}

TEST(BitrateController, CountsConsecutiveTicksOnly) {
    const Sample starving{0, 700'000, 20, wifi, automatic, false, 8};
    const Sample healthy{0, 0, 5, wifi, automatic, false, 8};
    const std::string sevenHolds = "- - - - - - -";
    Controller controller;
    EXPECT_EQ(run(controller, starving, 7), sevenHolds);
    // One healthy tick is too short for a ramp-up but enough to break the run of starving ones, so
    // seven more holds follow.
    EXPECT_EQ(run(controller, healthy, 1), "-");
    EXPECT_EQ(run(controller, starving, 7), sevenHolds);
    controller.reset();
    EXPECT_EQ(run(controller, starving, 7), sevenHolds);
    // The eighth starving tick in a row since the reset. The abort carries the pending bytes and
    // the bitrate it was decided on.
    EXPECT_EQ(controller.decide(starving),
              Controller::Decision(Controller::AbortStarved{700'000, 8}));
    // The controller stays usable after an abort, and the second healthy tick in a row raises the
    // bitrate from 8 to 11.
    EXPECT_EQ(run(controller, healthy, 2), "- 11");
}

TEST(BitrateController, GivesItsReason) {
    using enum Controller::Reason;
    const auto firstChange = [](const Sample& sample) {
        Controller controller;
        Controller::Decision decision;
        // A default decision holds the first alternative, Hold, so the loop runs until something
        // else comes back, for nine ticks at most. The get below throws if that was not a new
        // bitrate.
        for (int i = 0; i < 9 && decision.index() == 0; ++i) decision = controller.decide(sample);
        return std::get<Controller::SetBitrate>(decision);
    };
    EXPECT_EQ(firstChange({0, 0, 5, usb, automatic, false, 60}),
              (Controller::SetBitrate{63, autoRampUp, 100}));
    EXPECT_EQ(firstChange({1, 0, 5, usb, automatic, false, 60}).reason, autoBackoff);
    // The same single drop as above, but a manual quality reports it under a different reason.
    EXPECT_EQ(firstChange({1, 0, 5, usb, quality, false, 60}).reason, manualEmergency);
    EXPECT_EQ(firstChange({0, 0, 5, usb, quality, false, 60}).reason, manualRecovery);
}

}  // namespace
}  // namespace pavo::test
