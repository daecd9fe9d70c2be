#include "host/services/cursor/cursor_tracker.h"

#include <gmock/gmock.h>

#include "tests/support/fake_accessibility.h"
#include "tests/support/fake_displays.h"
#include "tests/support/fake_permissions.h"
#include "tests/support/fake_pointer.h"
#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using namespace testing;
using Event = PavoCursorEvent;

class CursorTracker : public Test, protected PavoCursorTrackerDelegate {
protected:
    void cursorTrackerDidUpdate(const Event& event) override { reports.lock()->push_back(event); }
    std::vector<Event> takeReports() { return reports.exchange({}); }

    void startAtCentre(int pollHz = 60) {
        pointer.moveTo({2500, 500});
        tracker.start(pollHz);
        queue.runUntilIdle();
        ASSERT_THAT(takeReports(), ElementsAre(Event{0.5, 0.5, true, 0}));
    }

    ManualScheduler queue;
    FakeDisplays displays;
    FakePermissions permissions;
    FakePointer pointer;
    FakeAccessibility accessibility;
    Guarded<std::vector<Event>> reports;
    const DisplayId display = displays.plug({2000, 0, 1000, 1000});
    PavoCursorTracker tracker{display, *this, pointer, accessibility, displays, permissions, queue};
};

TEST_F(CursorTracker, ReportsThePointerFromItsEntryToItsLeaving) {
    pointer.cursor = PavoCursorShape::iBeam;
    pointer.moveTo({10, 10});
    tracker.start(60);
    queue.advance(1s);
    EXPECT_THAT(takeReports(), IsEmpty());

    pointer.moveTo({2250, 100});
    queue.advance(1s);
    pointer.moveTo({3000, 500});
    queue.advance(1s);
    pointer.moveTo({3100, 600});
    queue.advance(1s);
    EXPECT_THAT(takeReports(), ElementsAre(Event{0.25, 0.1, true, 0}, Event{0.25, 0.1, true, 1},
                                           Event{0.25, 0.1, false, 1}, Event{0.25, 0.1, false, 0}));
}

TEST_F(CursorTracker, ThinsOutMovesButNotShapes) {
    startAtCentre();
    queue.advance(10ms);
    pointer.moveTo({2500.2, 500});
    EXPECT_THAT(takeReports(), IsEmpty());

    pointer.moveTo({2600, 500});
    queue.advance(4ms);
    pointer.moveTo({2700, 500});
    EXPECT_THAT(takeReports(), ElementsAre(Event{0.6, 0.5, true, 0}));
    queue.advance(31ms);
    EXPECT_THAT(takeReports(), ElementsAre(Event{0.7, 0.5, true, 0}));

    queue.advance(44ms);
    pointer.moveTo({2700, 800});
    pointer.cursor = PavoCursorShape::crosshair;
    queue.advance(1ms);
    EXPECT_THAT(takeReports(), ElementsAre(Event{0.7, 0.8, true, 0}, Event{0.7, 0.8, true, 7}));
}

TEST_F(CursorTracker, PollsAtABoundedRateWhenItCannotListen) {
    pointer.allowsListening = false;
    const std::pair<int, Duration> intervals[]{
        {10, 33'333'333ns}, {60, 16'666'666ns}, {500, 8'333'333ns}};
    for (const auto& [pollHz, interval] : intervals) {
        const LogRecorder log;
        startAtCentre(pollHz);
        EXPECT_TRUE(log.contains(fmt::format("falling back to {} Hz polling", pollHz)));

        pointer.moveTo({2000, 0});
        queue.advance(interval - 1ns);
        EXPECT_THAT(takeReports(), IsEmpty());
        queue.advance(1ns);
        EXPECT_THAT(takeReports(), ElementsAre(Event{0, 0, true, 0}));
        queue.advance(1s);
    }
}

TEST_F(CursorTracker, IsSilentAboutADisplayThatIsGone) {
    startAtCentre();
    displays.unplug(display);
    pointer.moveTo({0, 0});
    queue.advance(1s);
    EXPECT_THAT(takeReports(), IsEmpty());
}

TEST_F(CursorTracker, ReportsNothingOnceStopped) {
    pointer.moveTo({2500, 500});
    tracker.start(60);
    tracker.start(60);
    EXPECT_EQ(pointer.listenerCount(), 1u);

    tracker.stop();
    pointer.moveTo({2600, 500});
    queue.advance(1s);
    EXPECT_THAT(takeReports(), IsEmpty());
    EXPECT_EQ(pointer.listenerCount(), 0u);
}

}  // namespace
}  // namespace pavo::test
