#include <cmath>
#include <limits>
#include <numbers>

#include "tests/host/services/input/injector_fixture.h"
#include "tests/support/log_recorder.h"

namespace pavo::test {
namespace {

using namespace testing;
using enum MouseEvent::Action;

constexpr double infinity = std::numeric_limits<double>::infinity();

auto is(MouseEvent::Action action, Point position) {
    return AllOf(Field(&MouseEvent::action, action), Field(&MouseEvent::position, position));
}

using PointerInjection = InjectorFixture;

TEST_F(PointerInjection, MapsPositionsOntoTheDisplayWithDeltasFromTheAnchor) {
    injector.injectTouch({"move", 0.5, 0.5});
    injector.injectTouch({"wiggle", 0.1, 0.1});
    injector.injectTouch({"move", 0.75, 0.5});
    injector.injectTouch({"move", 1.7, -0.2});

    const auto events = takeMouse();
    ASSERT_THAT(events,
                ElementsAre(is(move, {2472, 640}), is(move, {2952, 640}), is(move, {3432, 100})));
    EXPECT_EQ(events[0].delta, std::nullopt);
    EXPECT_EQ(events[1].delta, (Point{480, 0}));
    EXPECT_EQ(events[2].display, bounds);

    injector.setTargetDisplayId(FakeDisplays::firstMonitor);
    injector.injectTouch({"move", 0.5, 0});
    EXPECT_THAT(takeMouse(),
                ElementsAre(AllOf(is(move, {756, 0}), Field(&MouseEvent::delta, std::nullopt))));
}

TEST_F(PointerInjection, ADragCarriesItsClickStateAndModifiers) {
    injector.injectTouch({"began", 0, 0, 2, 0x5});
    injector.injectTouch({"moved", 0.5, 0, 2, 0x10});
    injector.injectTouch({"cancelled", 0.5, 0.5, 2, 0});

    const auto events = takeMouse();
    ASSERT_THAT(events,
                ElementsAre(is(down, {1512, 100}), is(drag, {2472, 100}), is(up, {2472, 640})));
    EXPECT_THAT(events, Each(Field(&MouseEvent::clickState, 2)));
    EXPECT_EQ(events[0].modifiers, (Modifiers{.command = true, .option = true}));
    EXPECT_EQ(events[1].modifiers, Modifiers{});
    EXPECT_EQ(events[2].modifiers, std::nullopt);
    EXPECT_EQ(events[1].delta, (Point{960, 0}));
    EXPECT_EQ(events[2].delta, std::nullopt);
}

TEST_F(PointerInjection, AClickWithoutAPositionFallsAtTheAnchorThePointerOrTheCentre) {
    const auto expectClick = [&](const PavoTouchEvent& touch, Point at, MouseButton button,
                                 int clickState) {
        injector.injectTouch(touch);
        const auto events = takeMouse();
        EXPECT_THAT(events, ElementsAre(is(down, at), is(up, at)));
        EXPECT_THAT(events, Each(AllOf(Field(&MouseEvent::button, button),
                                       Field(&MouseEvent::clickState, clickState))));
    };
    expectClick({"click", -1, -1, 0}, bounds.center(), MouseButton::left, 1);
    pointer.moveTo({10, 20});
    expectClick({"click", -1, -1, 2}, {10, 20}, MouseButton::left, 2);
    expectClick({"rightClick", -1, 0.25, 3}, {1512, 370}, MouseButton::right, 1);
    expectClick({"rightClick", -1, -1, 3}, {1512, 370}, MouseButton::right, 1);
}

TEST_F(PointerInjection, RelativeMovesAreAmplifiedAndStayOnTheDisplay) {
    pointer.moveTo({10, 20});
    injector.injectTouch({"relativeMove", 10, 0});
    injector.injectTouch({"relativeMove", 1e308, -10});
    EXPECT_THAT(takeMouse(), ElementsAre(is(move, {2486, 640}), is(move, {3432, 626})));

    injector.setTargetDisplayId(display);
    pointer.moveTo({1600, 200});
    injector.injectTouch({"relativeMove", 10, 0});
    displays.unplug(display);
    injector.injectTouch({"relativeMove", 10, 0});
    EXPECT_THAT(takeMouse(), ElementsAre(is(move, {1614, 200})));
}

TEST_F(PointerInjection, ScrollingKeepsItsFractionsAndMagnifyingAddsCommand) {
    for (int i = 0; i < 3; ++i) injector.injectTouch({"scroll", 0, 0.4});
    injector.injectTouch({"scroll", -1.5, 0});
    injector.injectTouch({"scroll", -0.5, 0});
    injector.injectTouch({"magnify", 50, 3, 0, 0x2});
    injector.injectTouch({"scroll", 1e300, 0});
    injector.injectTouch({"scroll", 1, 0});

    EXPECT_THAT(takeScrolls(),
                ElementsAre(ScrollEvent{.dy = 1, .startsAfresh = true}, ScrollEvent{-1, 0},
                            ScrollEvent{-1, 0},
                            ScrollEvent{0, 3, Modifiers{.command = true, .shift = true}},
                            ScrollEvent{2147483647, 0}, ScrollEvent{1, 0}));
}

TEST_F(PointerInjection, AScrollThatPausesOrTurnsBackLeavesItsRemainderBehind) {
    injector.injectTouch({"scroll", 0, 0.6});
    clock.advance(VirtualMouse::scrollPause);
    injector.injectTouch({"scroll", 0, 0.6});
    clock.advance(VirtualMouse::scrollPause + 1ms);
    injector.injectTouch({"scroll", 0, 0.9});
    injector.injectTouch({"scroll", 0, -0.5});
    injector.injectTouch({"scroll", 0, -0.6});
    injector.injectTouch({"scroll", 0, -1.5});

    EXPECT_THAT(takeScrolls(),
                ElementsAre(ScrollEvent{.dy = 1, .startsAfresh = true},
                            ScrollEvent{.dy = -1, .startsAfresh = true}, ScrollEvent{.dy = -1}));
}

TEST_F(PointerInjection, GesturesAskTheDesktopAndPressNoKeysOfTheirOwn) {
    for (const double code : {0.4, 1.0, 1.5, 3.0, 4.0, 5.0, 1e300}) {
        injector.injectTouch({"systemGesture", code, 0, 0, 0x2});
    }
    EXPECT_THAT(sink.actions.copy(),
                ElementsAre(DesktopAction::showAllWindows, DesktopAction::showApplicationWindows,
                            DesktopAction::spaceToRight, DesktopAction::spaceToLeft));
    EXPECT_THAT(takeKeys(), IsEmpty());
}

TEST_F(PointerInjection, ThePencilCarriesPressureTiltAndRotation) {
    using std::numbers::pi;
    injector.injectPencil({.phase = "doubleTap"});
    injector.injectPencil({.phase = "hover", .x = 0.5, .pressure = -1});
    injector.injectPencil(
        {.phase = "began", .pressure = 1.3, .altitude = pi / 3, .rollAngle = pi / 2});

    const auto events = takeMouse();
    ASSERT_THAT(events, ElementsAre(is(move, {2472, 100}), is(down, {1512, 100})));
    EXPECT_EQ(events[0].delta, (Point{960, 0}));
    EXPECT_THAT(*events[0].pen, FieldsAre(0, std::nullopt, std::nullopt));
    EXPECT_THAT(*events[1].pen, FieldsAre(1, Optional(FieldsAre(DoubleNear(0.5, 1e-9), 0)),
                                          Optional(DoubleEq(90))));
    EXPECT_EQ(events[1].clickState, std::nullopt);
}

TEST_F(PointerInjection, ANumberThatIsNotFiniteLeavesNoTrace) {
    injector.injectTouch({"move", 0, 0});
    injector.injectTouch({"scroll", 0, 0.5});
    takeMouse();
    for (const double bad : {std::nan(""), infinity, -infinity}) {
        for (const auto phase : PavoTouchEvent::wirePhases) {
            injector.injectTouch({std::string(phase), bad, 1});
            injector.injectTouch({std::string(phase), 1, bad});
        }
        for (const auto field :
             {&PavoPencilEvent::x, &PavoPencilEvent::y, &PavoPencilEvent::pressure,
              &PavoPencilEvent::azimuth, &PavoPencilEvent::altitude, &PavoPencilEvent::rollAngle}) {
            PavoPencilEvent pencil{"hover", 1, 1};
            pencil.*field = bad;
            injector.injectPencil(pencil);
        }
    }
    injector.injectTouch({"relativeMove", 10, 0});
    injector.injectTouch({"scroll", 0, 0.5});

    EXPECT_THAT(takeMouse(), ElementsAre(is(move, {1526, 100})));
    EXPECT_THAT(takeScrolls(), ElementsAre(ScrollEvent{.dy = 1, .startsAfresh = true}));
}

TEST_F(PointerInjection, ADragThatEndsNowhereEndsWhereItWas) {
    injector.injectTouch({"began", 0, 0});
    injector.injectTouch({"ended", infinity, 0});
    EXPECT_THAT(takeMouse(), ElementsAre(is(down, {1512, 100}), is(up, {1512, 100})));
}

TEST_F(PointerInjection, OnceTheDisplayIsGoneOnlyTheReleaseOfTheHeldButtonPasses) {
    injector.injectTouch({"began", 0.5, 0.5});
    takeMouse();
    displays.unplug(display);
    for (const auto* phase : {"click", "move", "moved", "rightClick", "began"}) {
        injector.injectTouch({phase, 0.2, 0.2});
    }
    injector.injectTouch({"click", -1, -1});
    injector.injectTouch({"scroll", 0, 10});
    injector.injectPencil({"hover", 0.2, 0.2});
    injector.injectTouch({"ended", 0.2, 0.2});
    EXPECT_THAT(takeMouse(), ElementsAre(is(up, {2472, 640})));
    EXPECT_THAT(takeScrolls(), IsEmpty());
}

TEST_F(PointerInjection, AFloodIsCutOffButForTheReleaseOfTheHeldButton) {
    injector.injectTouch({"began", 0, 0});
    for (int i = 0; i < 500; ++i) injector.injectPencil({"moved", 0.5, 0});
    EXPECT_THAT(takeMouse(), SizeIs(480));

    clock.advance(999ms);
    injector.injectTouch({"ended", 1, 0});
    injector.injectTouch({"ended", 1, 1});
    clock.advance(1ms);
    injector.injectTouch({"move", 0, 0});
    EXPECT_THAT(takeMouse(), ElementsAre(is(up, {3432, 100}), is(move, {1512, 100})));
}

TEST_F(PointerInjection, WithoutPermissionItPostsNothingAndWarnsEveryFiveSeconds) {
    const LogRecorder log;
    permissions.accessibility = false;
    injector.injectKey({"a"});
    EXPECT_EQ(log.text(), "");

    for (int i = 0; i < 100; ++i, clock.advance(50ms)) injector.injectTouch({"click", 0, 0});
    EXPECT_EQ(log.count("Accessibility permission is NOT granted"), 1);
    clock.advance(1ms);
    injector.injectPencil({"began"});
    EXPECT_EQ(log.count("Accessibility permission is NOT granted"), 2);
    EXPECT_THAT(takeMouse(), IsEmpty());
    EXPECT_THAT(takeKeys(), IsEmpty());
}

}  // namespace
}  // namespace pavo::test
