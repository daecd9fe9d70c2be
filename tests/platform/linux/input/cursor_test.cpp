#include "host/services/cursor/cursor_tracker.h"
#include "platform/linux/input/x11_accessibility.h"
#include "tests/platform/linux/input/input_desktop.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

class XCursor : public InputDesktop, protected PavoCursorTrackerDelegate {
protected:
    void cursorTrackerDidUpdate(const PavoCursorEvent& event) override { last.exchange(event); }

    /// Runs nothing on the tracker's queue, so what is reported was heard and not sampled.
    bool hears(PavoCursorEvent event) {
        return eventually([&] { return last.copy() == event; });
    }

    bool samples(PavoCursorShape shape) {
        return eventually([&] {
            queue.advance(45ms);
            return last.copy().shape == static_cast<std::uint8_t>(shape);
        });
    }

    Guarded<PavoCursorEvent> last;
    ManualScheduler queue;
    X11Accessibility accessibility;
    PavoCursorTracker tracker{display->id(), *this,       pointer, accessibility,
                              displays,      permissions, queue};
};

TEST_F(XCursor, InjectedAndOtherMotionIsHeardEvenDuringADrag) {
    tracker.start(60);
    injector->injectTouch({"began", 0.25, 0.5});
    ASSERT_TRUE(hears({0.25, 0.5, true}));
    ASSERT_THAT(window.await(XCB_BUTTON_PRESS, 1), testing::SizeIs(1));

    mustRun("xdotool mousemove_relative 2500 0");
    EXPECT_TRUE(hears({0.25, 0.5, false}));
    injector->injectTouch({"moved", 0.75, 0.25});
    EXPECT_TRUE(hears({0.75, 0.25, true}));
}

TEST_F(XCursor, TheShapeFollowsTheWindowsCursor) {
    using enum PavoCursorShape;
    tracker.start(60);
    injector->injectTouch({"move", 0.5, 0.5});

    const std::pair<std::string, PavoCursorShape> cursors[]{
        {"xterm", iBeam},         {"hand2", pointingHand},
        {"grab", openHand},       {"grabbing", closedHand},
        {"text", iBeam},          {"col-resize", resizeLeftRight},
        {"left_ptr", arrow},      {"sb_v_double_arrow", resizeUpDown},
        {"crosshair", crosshair}, {"watch", arrow}};
    for (const auto& [name, shape] : cursors) {
        window.setCursor(name);
        ASSERT_TRUE(samples(shape)) << name;
        EXPECT_EQ(X11Pointer(displays).shape(), shape) << name;
    }
}

}  // namespace
}  // namespace pavo::test
