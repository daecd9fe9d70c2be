#include "host/services/display/screen_manager.h"

#include <gtest/gtest.h>

#include "tests/support/fake_displays.h"
#include "tests/support/log_recorder.h"
#include "tests/support/test_scheduler.h"

namespace pavo::test {
namespace {

using enum DisplayPreset;
using Probe = PavoScreenManager::VirtualDisplayProbe;

class ScreenManagerTest : public testing::Test {
protected:
    ScreenManagerTest() {
        manager.onDisplayConfigurationChanged = [this] { ++notifications; };
    }

    std::optional<DisplayId> create(DisplayPreset preset = native, bool proMotion = false) {
        return manager.createVirtualDisplay(2388, 1668, "iPad", preset, proMotion);
    }

    Rect bounds() const { return displays.bounds(manager.displayId()); }

    int takeNotifications() {
        main.runUntilIdle();
        return std::exchange(notifications, 0);
    }

    const LogRecorder log;
    ManualScheduler main;
    FakeDisplays displays;
    PavoScreenManager manager{displays, main};
    int notifications = 0;
};

TEST_F(ScreenManagerTest, CreatesTheDisplayAtTheStoredEdgeInThePresetsMode) {
    manager.displayPosition = PavoScreenPosition::left;
    const auto id = create(moreSpace, true);

    EXPECT_EQ(id, manager.displayId());
    EXPECT_EQ(bounds(), (Rect{-1374, 0, 1374, 960}));
    EXPECT_EQ(displays.virtualDisplay->name, "iPad");
    EXPECT_TRUE(log.contains(
        "Display 2 locked to mode: 1374x960 pt (2748x1920 px) @ 120Hz [HiDPI: true], result: 0"));
    EXPECT_TRUE(
        log.contains("Guaranteed Extend Mode (left): Physical 1 is Main (0, 0), Virtual 2"));
}

TEST_F(ScreenManagerTest, AFailedCreationDropsTheOldDisplayButKeepsTheNewValues) {
    ASSERT_TRUE(create());
    displays.failsToCreate = true;

    EXPECT_EQ(manager.createVirtualDisplay(2000, 1000, "iPad", largerText, true), std::nullopt);
    EXPECT_EQ(manager.displayId(), noDisplay);
    EXPECT_FALSE(displays.virtualDisplay);
    EXPECT_EQ(manager.lastFailureReason(),
              "macOS rejected the virtual display (CGVirtualDisplay init returned nil)");
    EXPECT_TRUE(log.contains("Failed to create CGVirtualDisplay: no room for a display"));
    EXPECT_EQ(std::tuple(manager.nativePixelWidth(), manager.nativePixelHeight(),
                         manager.currentPreset(), manager.isProMotion()),
              std::tuple(2000, 1000, largerText, true));
    main.advance(1s);

    displays.failsToCreate = false;
    EXPECT_TRUE(create());
    EXPECT_EQ(manager.lastFailureReason(), std::nullopt);
}

TEST_F(ScreenManagerTest, WithoutADisplayOnlyThePositionIsKept) {
    manager.applySettings(largerText, true);
    manager.updateVirtualDisplay(2000, 1000, true);
    manager.setDisplayPosition(PavoScreenPosition::bottom);

    EXPECT_EQ(std::tuple(manager.nativePixelWidth(), manager.currentPreset(), manager.isProMotion(),
                         manager.displayPosition),
              std::tuple(2388, native, false, PavoScreenPosition::bottom));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ScreenManagerTest, AnUpdateKeepsThePresetAndDoesNothingWhenNothingChanged) {
    create(native1x, true);
    const auto before = log.text();
    manager.updateVirtualDisplay(2388, 1668);
    manager.updateVirtualDisplay(2388, 1668, true);
    EXPECT_EQ(log.text(), before);

    manager.updateVirtualDisplay(1668, 2388);
    EXPECT_EQ(displays.virtualDisplay->mode, (ModeRequest{{1668, 2388}, 120}));
    manager.updateVirtualDisplay(1668, 2388, false);
    EXPECT_EQ(displays.virtualDisplay->mode, (ModeRequest{{1668, 2388}, 60}));
    EXPECT_EQ(displays.displaysCreated, 1);
}

TEST_F(ScreenManagerTest, ARefusedModeGivesWayToAnotherRateOrLeavesTheDisplayAsItWas) {
    manager.displayPosition = PavoScreenPosition::left;
    displays.maxRefreshRate = 60;
    displays.maxWidth = 2000;
    create();

    manager.applySettings(moreSpace, true);
    EXPECT_EQ(displays.virtualDisplay->mode, (ModeRequest{{1374, 960}, 60}));

    EXPECT_FALSE(manager.applySettings(native1x, false));
    EXPECT_EQ(bounds(), (Rect{-1374, 0, 1374, 960}));
    EXPECT_EQ(manager.lastFailureReason(), "the mode is too large");
    EXPECT_EQ(manager.currentPreset(), moreSpace);
    EXPECT_TRUE(manager.isProMotion());
    EXPECT_EQ(displays.virtualDisplay->offered.front(), (ModeRequest{{1374, 960}, 120}));
}

TEST_F(ScreenManagerTest, TwoRepeatsPutBackWhatTheDesktopMovedAndThenItIsLeftAlone) {
    const DisplayId id = *create();
    const Rect placed = bounds(), moved{0, 982, 1194, 834};

    for (const auto wait : {150ms, 200ms}) {
        displays.setBounds(id, moved);
        main.advance(wait - 1ms);
        EXPECT_EQ(bounds(), moved);
        main.advance(1ms);
        EXPECT_EQ(bounds(), placed);
    }
    displays.setBounds(id, moved);
    main.advance(1min);
    EXPECT_EQ(bounds(), moved);
}

TEST_F(ScreenManagerTest, AnOlderPresetsRepeatsDoNotUndoANewerOne) {
    manager.displayPosition = PavoScreenPosition::left;
    create();
    main.advance(100ms);
    manager.applySettings(largerText, false);

    for (int step = 0; step < 10; ++step) {
        main.advance(50ms);
        EXPECT_EQ(bounds(), (Rect{-1016, 0, 1016, 710}));
    }
}

TEST_F(ScreenManagerTest, ADisplayThatIsInItsPlaceIsArrangedOnlyByForceAndNeverWhenHeadless) {
    create();
    main.advance(1s);
    manager.arrangeDisplays(1194, false);
    EXPECT_EQ(displays.arrangements, 0);
    manager.arrangeDisplays(1194, true);
    EXPECT_EQ(displays.arrangements, 1);

    displays.unplug();
    manager.arrangeDisplays(1194, false);
    manager.arrangeDisplays(1194, true);
    EXPECT_EQ(displays.arrangements, 2);
}

TEST_F(ScreenManagerTest, TakesOverAsMainWhenTheMonitorGoesAndStepsAsideWhenOneComes) {
    const DisplayId id = *create();
    main.advance(1s);

    displays.unplug();
    main.runUntilIdle();
    EXPECT_TRUE(manager.isHeadless());
    EXPECT_TRUE(displays.all().front().isMain);

    const DisplayId monitor = displays.plug({1194, 0, 1512, 982});
    main.runUntilIdle();
    EXPECT_FALSE(manager.isHeadless());
    EXPECT_EQ(displays.mainDisplay(), monitor);
    EXPECT_EQ(displays.bounds(id), (Rect{1512, 0, 1194, 834}));
}

TEST_F(ScreenManagerTest, TellsOfComingsGoingsAndANewMainDisplayOnly) {
    const DisplayId id = *create();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(takeNotifications(), 1);

    manager.applySettings(largerText, true);
    manager.setDisplayPosition(PavoScreenPosition::left);
    main.advance(1s);
    EXPECT_EQ(takeNotifications(), 0);

    displays.setMain(id);
    EXPECT_EQ(takeNotifications(), 1);
    EXPECT_EQ(displays.mainDisplay(), id) << "the user's choice stands";

    displays.unplug();
    EXPECT_EQ(takeNotifications(), 1);
    manager.destroyVirtualDisplay();
    EXPECT_EQ(takeNotifications(), 1);
}

TEST_F(ScreenManagerTest, NotesADisplayThatWasSwitchedOffAndKeepsItsId) {
    const DisplayId id = *create();
    main.advance(1s);
    displays.unplug(id);
    main.runUntilIdle();
    EXPECT_EQ(manager.displayId(), id);

    manager.destroyVirtualDisplay();
    create();
    main.runUntilIdle();
    manager.destroyVirtualDisplay();
    main.runUntilIdle();
    EXPECT_EQ(log.count("Virtual display terminated by system"), 1);
}

TEST_F(ScreenManagerTest, AMonitorInTheDisplaysOutputEndsItForGood) {
    displays.unplug();
    const DisplayId id = *create();
    ASSERT_TRUE(manager.isHeadless());
    takeNotifications();

    displays.plugIntoVirtualDisplay();
    EXPECT_EQ(takeNotifications(), 1);
    EXPECT_EQ(manager.displayId(), noDisplay);
    EXPECT_FALSE(manager.isHeadless());
    EXPECT_EQ(log.count("Virtual display terminated by system"), 1);
    EXPECT_NE(create(), id);
}

TEST_F(ScreenManagerTest, TakesItsDisplayAlongAndFallsSilentWhenDestroyed) {
    {
        PavoScreenManager shortLived(displays, main);
        shortLived.onDisplayConfigurationChanged = [] { ADD_FAILURE(); };
        ASSERT_TRUE(shortLived.createVirtualDisplay(2388, 1668, "iPad", native, false));
    }
    main.advance(1s);
    EXPECT_FALSE(displays.virtualDisplay);
}

TEST_F(ScreenManagerTest, TheProbeSaysWhyThereCanBeNoDisplay) {
    EXPECT_EQ(manager.probeVirtualDisplaySupport(), Probe::available);
    displays.support = VirtualDisplaySupport::absent;
    EXPECT_EQ(manager.probeVirtualDisplaySupport(), Probe::classesMissing);
    displays.support = VirtualDisplaySupport::outdated;
    EXPECT_EQ(manager.probeVirtualDisplaySupport(), Probe::settingsSelectorMissing);
}

}  // namespace
}  // namespace pavo::test
