/*
 * Moves a virtual display about on a live X server and checks the outcome from outside, with tools
 * such as xrandr and xdotool. The fixture puts X11Displays under a PavoScreenManager with a
 * hand-driven scheduler; tests change settings through the manager or play the user with xrandr,
 * then compare the whole layout as one line of text. Areas are in pixels of the X screen, bounds
 * in points from the monitor's corner, 2 pixels to a point at the usual scale. Tests share the
 * server, so the fixture puts it back after each.
 */
#include "platform/linux/x11/x11_displays.h"

#include <atomic>
#include <csignal>

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <xcb/randr.h>

#include "host/services/display/screen_manager.h"
#include "platform/linux/x11/x_connection.h"
#include "tests/support/bare_x_server.h"
#include "tests/support/shell.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using enum PavoScreenPosition;
using testing::HasSubstr;
using testing::Not;

/// The screen's size and each output that is on, as `xrandr` lists them.
std::string xrandrLayout() {
    // An output that is off has a parenthesis where its geometry would be, so the second pattern
    // skips it. paste joins the lines with commas and leaves one line break at the end, which
    // expected layouts must include.
    return mustRun(R"(xrandr | sed -nE 's/^Screen.*current ([0-9]+) x ([0-9]+).*/\1x\2/p;)"
                   R"( s/^(DUMMY[0-9]+) [a-z]+( primary)? ([0-9x+]+).*/\1\2 \3/p' | paste -sd,)");
}

const std::string monitorAlone = "2560x1600,DUMMY0 primary 2560x1600+0+0\n";

/// An application's window, under the window manager.
class Window {
public:
    explicit Window(XPixel origin) {
        xcb_create_window(x_.get(), 0, id_, x_.root(), 0, 0, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(x_.get(), id_);
        x_.flush();
        // The list holds raw window ids, so the id's own bytes are searched for. Until the window
        // manager has taken the window on, it could still place it elsewhere and undo the move
        // below.
        EXPECT_TRUE(eventually([&] {
            const std::string_view bytes(reinterpret_cast<const char*>(&id_), sizeof id_);
            return x_.property(x_.root(), x_.atom("_NET_CLIENT_LIST")).find(bytes) !=
                   std::string::npos;
        }));
        mustRun(fmt::format("xdotool windowmove {} {} {}", id_, origin.x, origin.y));
        // A frame around the window may shift it, so a place up to about 100 pixels past the
        // target will do. Tests therefore compare with what at() told them, not with the origin
        // they asked for.
        EXPECT_TRUE(eventually([&] { return XArea{origin.x, origin.y, 100, 100}.contains(at()); }));
    }

    // Asks where the window's own corner lies on the root, since under a window manager its parent
    // may be a frame.
    XPixel at() const {
        const auto place = x_.ask(xcb_translate_coordinates, xcb_translate_coordinates_reply, id_,
                                  x_.root(), 0, 0);
        return {place->dst_x, place->dst_y};
    }

private:
    XConnection x_;
    xcb_window_t id_ = xcb_generate_id(x_.get());
};

class X11DisplaysTest : public testing::Test {
protected:
    X11DisplaysTest() {
        manager.onDisplayConfigurationChanged = [this] { ++notifications; };
    }

    // Runs after a failed test too. The display goes first, so that its removal cannot disturb the
    // monitor settings that follow; 192 dpi is scale 2.
    void TearDown() override {
        manager.destroyVirtualDisplay();
        mustRun("echo Xft.dpi: 192 | xrdb -nocpp -merge");
        mustRun(
            "xrandr --output DUMMY1 --off --output DUMMY0 --primary --mode 2560x1600 --pos 0x0");
    }

    DisplayId create(DisplayPreset preset = DisplayPreset::native) {
        return manager.createVirtualDisplay(2388, 1668, "Ada's iPad", preset, false).value();
    }

    /// In a process of its own, which has a display on the left when it dies.
    void runAndGetKilled() {
        // In this style the child starts the test binary afresh and runs the same test up to the
        // statement, with a fixture of its own. SIGKILL gives no destructor a chance, so the
        // output, its modes and a monitor pushed aside stay as they are.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        manager.displayPosition = left;
        EXPECT_EXIT((create(), std::raise(SIGKILL)), testing::KilledBySignal(SIGKILL), "");
    }

    [[nodiscard]] bool reaches(const std::string& layout) {
        return main.runUntil([&] { return xrandrLayout() == layout; });
    }

    ManualScheduler main;
    X11Displays displays;
    PavoScreenManager manager{displays, main};
    // Read before a test makes a virtual display, so it is the monitor.
    const DisplayId monitor = displays.mainDisplay();
    int notifications = 0;
};

TEST_F(X11DisplaysTest, XrandrListsTheDisplayAtEachPresetAndEdge) {
    const std::pair<DisplayPreset, Size> presets[] = {{DisplayPreset::largerText, {1016, 710}},
                                                      {DisplayPreset::native1x, {2388, 1668}},
                                                      {DisplayPreset::moreSpace, {1374, 960}},
                                                      {DisplayPreset::native, {1194, 834}}};
    ASSERT_EQ(manager.probeVirtualDisplaySupport(),
              PavoScreenManager::VirtualDisplayProbe::available);
    const DisplayId id = create();

    for (const auto edge : {right, left, bottom}) {
        manager.setDisplayPosition(edge);
        for (const auto& [preset, points] : presets) {
            SCOPED_TRACE(fmt::format("{} {}", rawValue(edge), rawValue(preset)));
            manager.applySettings(preset, false);

            const int width = 2 * points.width, height = 2 * points.height;
            // On the left at largerText, the display is 2 x 1016 = 2032 pixels wide: it takes x =
            // 0 and the monitor moves to 2032. In points the monitor stays at 0, so the display
            // begins at (0 - 2032) / 2 = -1016.
            const XArea physical{edge == left ? width : 0, 0, 2560, 1600};
            const XArea ours{edge == right ? 2560 : 0, edge == bottom ? 1600 : 0, width, height};
            EXPECT_EQ(displays.area(id), ours);
            EXPECT_EQ(displays.bounds(monitor), (Rect{0, 0, 1280, 800}));
            EXPECT_EQ(displays.bounds(id),
                      (Rect{(ours.x - physical.x) / 2.0, ours.y / 2.0, width / 2.0, height / 2.0}));
            EXPECT_EQ(
                xrandrLayout(),
                fmt::format("{}x{},DUMMY0 primary 2560x1600+{}+0,DUMMY15 {}x{}+{}+{}\n",
                            std::max(ours.maxX(), physical.maxX()), std::max(ours.maxY(), 1600),
                            physical.x, width, height, ours.x, ours.y));
        }
    }
}

TEST_F(X11DisplaysTest, LeavesNoTraceWhenTheDisplayGoes) {
    const std::string inspect = "xrandr --listmonitors; xdpyinfo | grep dimensions";
    // With no primary output and a screen larger than the monitor needs, a return to some default
    // state would not pass for the old one.
    mustRun("xrandr --noprimary --fb 3000x2000");
    const auto before = mustRun(inspect);
    {
        X11Displays fresh;
        PavoScreenManager other(fresh, main);
        other.displayPosition = left;
        ASSERT_TRUE(other.createVirtualDisplay(2388, 1668, "iPad", DisplayPreset::native, true));
        EXPECT_EQ(xrandrLayout(),
                  "4948x1668,DUMMY0 primary 2560x1600+2388+0,DUMMY15 2388x1668+0+0\n");

        // The mode of the old size must go with the change, or each new size would leave one more
        // on the server.
        other.updateVirtualDisplay(2000, 1000);
        EXPECT_THAT(mustRun("xrandr"), HasSubstr("pavoline-2000x1000@120 120.00*"));
        EXPECT_THAT(mustRun("xrandr"), Not(HasSubstr("pavoline-2388")));
    }
    EXPECT_EQ(mustRun(inspect), before);
    EXPECT_THAT(mustRun("xrandr; xprop -root"), Not(testing::ContainsRegex("pavoline|PAVOLINE")));
}

TEST_F(X11DisplaysTest, TheNextStartTakesAwayWhatAKilledRunLeft) {
    runAndGetKilled();
    ASSERT_EQ(xrandrLayout(), "4948x1668,DUMMY0 primary 2560x1600+2388+0,DUMMY15 2388x1668+0+0\n");

    // Starting up is all it takes: the monitor moves back from 2388 to 0, and the output and its
    // modes are cleared.
    const X11Displays next;
    EXPECT_EQ(next.all().size(), 1U);
    EXPECT_EQ(xrandrLayout(), monitorAlone);
    EXPECT_THAT(mustRun("xrandr"), Not(HasSubstr("pavoline")));
}

TEST_F(X11DisplaysTest, TheNextStartAlsoRestoresAHeadlessMachine) {
    mustRun("xrandr --output DUMMY0 --off --fb 2560x1600");
    // The child repeats this test from the top, so it waits here as well and makes its display on
    // a headless machine.
    ASSERT_TRUE(eventually([&] { return manager.isHeadless(); }));
    runAndGetKilled();
    ASSERT_EQ(xrandrLayout(), "2388x1668,DUMMY15 primary 2388x1668+0+0\n");

    const X11Displays next;
    EXPECT_EQ(next.mainDisplay(), noDisplay);
    EXPECT_EQ(xrandrLayout(), "2560x1600\n");
    EXPECT_THAT(mustRun("xrandr"), HasSubstr("DUMMY0 connected primary"));
}

TEST_F(X11DisplaysTest, IsTheMainDisplayOfAHeadlessMachineUntilAMonitorComes) {
    mustRun("xrandr --output DUMMY0 --off");
    ASSERT_TRUE(main.runUntil([&] { return notifications == 1; }));
    EXPECT_TRUE(manager.isHeadless());
    EXPECT_EQ(displays.mainDisplay(), noDisplay);

    const DisplayId id = create();
    EXPECT_EQ(xrandrLayout(), "2388x1668,DUMMY15 primary 2388x1668+0+0\n");
    EXPECT_EQ(displays.mainDisplay(), id);
    // The virtual display, though now the main one, does not count as a monitor.
    EXPECT_TRUE(manager.isHeadless());

    mustRun("xrandr --output DUMMY0 --mode 2560x1600");
    EXPECT_TRUE(reaches("4948x1668,DUMMY0 primary 2560x1600+0+0,DUMMY15 2388x1668+2560+0\n"));
    EXPECT_FALSE(manager.isHeadless());

    mustRun("xrandr --output DUMMY0 --off");
    EXPECT_TRUE(reaches("2388x1668,DUMMY15 primary 2388x1668+0+0\n"));
    EXPECT_TRUE(displays.bounds(monitor).isEmpty());
}

TEST_F(X11DisplaysTest, GoesBeyondASecondMonitorAndKeepsItOn) {
    const DisplayId id = create();
    mustRun(
        "xrandr --addmode DUMMY1 1024x768 && xrandr --output DUMMY1 --mode 1024x768 --pos 2560x0");
    const std::string monitors = "DUMMY0 primary 2560x1600+0+0,DUMMY1 1024x768+2560+0";
    // Right of both monitors means x = 2560 + 1024 = 3584, and 3584 + 2388 makes the screen 5972
    // wide.
    EXPECT_TRUE(reaches("5972x1668," + monitors + ",DUMMY15 2388x1668+3584+0\n"));

    manager.setDisplayPosition(left);
    manager.destroyVirtualDisplay();
    EXPECT_EQ(displays.area(id), std::nullopt);
    EXPECT_EQ(xrandrLayout(), "3584x1600," + monitors + "\n");
}

TEST_F(X11DisplaysTest, WindowsAndThePointerStayOnTheirDisplays) {
    create();
    const Window onMonitor({300, 200});
    const Window onTablet({3000, 400});
    const XPixel a = onMonitor.at(), b = onTablet.at();
    mustRun("xdotool mousemove 50 60");

    manager.setDisplayPosition(left);
    // The display on the left pushes the monitor 2388 to the right, so the pointer goes from 50 to
    // 2438. The display itself goes from 2560 to 0 and takes its window along. The space after
    // y:60 keeps 600 from matching.
    EXPECT_THAT(mustRun("xdotool getmouselocation"), HasSubstr("x:2438 y:60 "));
    EXPECT_TRUE(eventually([&] { return onMonitor.at() == XPixel{a.x + 2388, a.y}; }));
    EXPECT_TRUE(eventually([&] { return onTablet.at() == XPixel{b.x - 2560, b.y}; }));

    manager.applySettings(DisplayPreset::largerText, false);
    // Counted from the first place, not the last: the display is now 2 x 1016 = 2032 wide.
    EXPECT_TRUE(eventually([&] { return onMonitor.at() == XPixel{a.x + 2032, a.y}; }));

    manager.destroyVirtualDisplay();
    EXPECT_TRUE(eventually([&] { return onMonitor.at() == a; }));
}

TEST_F(X11DisplaysTest, AWindowComesBackToTheMonitorWhenItsDisplayGoes) {
    create();
    const Window window({3000, 400});
    manager.destroyVirtualDisplay();
    EXPECT_TRUE(eventually([&] { return displays.area(monitor)->contains(window.at()); }));
}

TEST_F(X11DisplaysTest, RepeatsAndUnchangedSettingsCauseNoModeset) {
    manager.displayPosition = left;
    create();
    const XConnection other;
    // RandR's timestamp tells when the configuration was last set, so an equal one shows that
    // nothing was set again, not even to the same values.
    const auto lastSet = [&] {
        return other
            .ask(xcb_randr_get_screen_resources_current,
                 xcb_randr_get_screen_resources_current_reply, other.root())
            ->timestamp;
    };
    const auto before = lastSet();

    main.advance(1s);
    manager.applySettings(DisplayPreset::native, false);
    manager.setDisplayPosition(left);
    main.advance(1s);
    EXPECT_EQ(lastSet(), before);
}

TEST_F(X11DisplaysTest, AModeThatIsTooLargeCostsOnlyThatMode) {
    // Sizes are in points, doubled at scale 2. 20000 x 800 becomes 40000 pixels wide, more than
    // X's signed 16-bit coordinates hold. 15000 x 15000 fits them even beside the monitor, as 2560
    // + 30000 = 32560, but needs 900 million pixels.
    const ModeRequest beyondTheLimit{{20000, 800}, 60};
    const ModeRequest beyondTheMemory{{15000, 15000}, 60};
    const ModeRequest modest{{1000, 800}, 60};

    EXPECT_THAT(
        [&] {
            displays.createVirtualDisplay("iPad", {beyondTheLimit, beyondTheMemory});
        },
        testing::ThrowsMessage<std::runtime_error>(HasSubstr("40000x1600 pixels")));
    EXPECT_EQ(xrandrLayout(), monitorAlone);
    EXPECT_THAT(mustRun("xrandr"), Not(HasSubstr("pavoline")));

    const auto display = displays.createVirtualDisplay("iPad", {beyondTheMemory, modest});
    const std::string fallback =
        "4560x1600,DUMMY0 primary 2560x1600+0+0,DUMMY15 2000x1600+2560+0\n";
    EXPECT_EQ(xrandrLayout(), fallback);
    EXPECT_THROW(display->setMode(display->modes().front()), std::runtime_error);
    // Creation made do with the modest mode, but this offer is turned down although it holds that
    // mode too, and the display stays as it was.
    EXPECT_FALSE(display->offerModes({beyondTheLimit, modest}));
    EXPECT_EQ(xrandrLayout(), fallback);
}

TEST_F(X11DisplaysTest, APresetThatTheCardCannotShowIsRefusedAndChangesNothing) {
    // 288 / 96 makes scale 3. native1x takes the full 7680 x 4320 as points, so it would need
    // 23040 x 12960 pixels.
    mustRun("echo Xft.dpi: 288 | xrdb -nocpp -merge");
    ASSERT_TRUE(eventually([&] { return displays.scale() == 3; }));
    ASSERT_TRUE(
        manager.createVirtualDisplay(7680, 4320, "Ada's iPad", DisplayPreset::native, false));
    main.advance(1s);
    const auto layout = xrandrLayout();

    EXPECT_FALSE(manager.applySettings(DisplayPreset::native1x, false));
    EXPECT_TRUE(manager.lastFailureReason());
    EXPECT_EQ(manager.currentPreset(), DisplayPreset::native);
    main.advance(1s);
    EXPECT_EQ(xrandrLayout(), layout);
}

TEST_F(X11DisplaysTest, ComesBackWithTheNextStreamAfterTheUserSwitchedItOff) {
    const DisplayId id = create();
    main.advance(1s);
    const auto layout = xrandrLayout();
    mustRun("xrandr --output DUMMY15 --off");
    ASSERT_TRUE(eventually([&] { return !displays.area(id); }));

    // The size is the one it already had, yet the call must switch the output on again.
    manager.updateVirtualDisplay(2388, 1668);
    EXPECT_EQ(xrandrLayout(), layout);
}

TEST_F(X11DisplaysTest, TranslatesPointsAndTellsOfMovesAndOfANewScale) {
    manager.displayPosition = left;
    const DisplayId id = create();
    EXPECT_EQ(displays.toPixel({-1194, 0}), (XPixel{0, 0}));
    // -0.1 points are -0.2 pixels from the monitor's corner at 2388, so 2387.8, which rounds down
    // and stays on the display. Huge values stop at the ends of a signed 16-bit number.
    EXPECT_EQ(displays.toPixel({-0.1, 10.5}), (XPixel{2387, 21}));
    EXPECT_EQ(displays.toPixel({1e12, -1e12}), (XPixel{32767, -32768}));
    EXPECT_EQ(displays.toPoint({2389, 20}), (Point{0.5, 10}));

    std::atomic<int> changes = 0;
    const Handle subscription = displays.subscribe([&] { ++changes; });
    mustRun("xrandr --output DUMMY15 --pos 0x100");
    EXPECT_TRUE(eventually([&] { return changes > 0 && displays.bounds(id).y == 50; }));

    // The dpi is divided by 96 and rounded: 1.25 gives 1, 2.99 gives 3, 1.5 gives 2, and 0 still
    // gives 1. Each scale differs from the one before, so no wait can pass on an old value.
    for (const auto& [dpi, scale] : {std::pair("120", 1), {"287.5", 3}, {"0", 1}, {"144", 2}}) {
        mustRun(fmt::format("echo Xft.dpi: {} | xrdb -nocpp -merge", dpi));
        EXPECT_TRUE(eventually([&] { return displays.scale() == scale; })) << dpi;
    }
}

TEST(X11Displays, WithoutRandrTheScreenIsOneDisplayUntilTheServerIsLost) {
    BareXServer server("RANDR");
    X11Displays displays;
    EXPECT_EQ(displays.bounds(displays.mainDisplay()), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(displays.virtualDisplaySupport(), VirtualDisplaySupport::absent);
    EXPECT_THROW(displays.createVirtualDisplay("iPad", {{{800, 600}, 60}}), std::runtime_error);

    server.kill();
    EXPECT_TRUE(eventually([&] { return displays.all().empty(); }));
}

}  // namespace
}  // namespace pavo::test
