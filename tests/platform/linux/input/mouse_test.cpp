#include "tests/platform/linux/input/input_desktop.h"
#include "tests/support/shell.h"

namespace pavo::test {
namespace {

using namespace testing;

auto is(int button, XPixel position, int state = 0) {
    return FieldsAre(_, button, position, state, _, _, _);
}

using XMouseInput = InputDesktop;

TEST_F(XMouseInput, ClicksArriveAtTheirPlaceWithTheirModifiersAlone) {
    injector->injectTouch({"click", 0.25, 0.5, 1, 0x1 | 0x2});
    injector->injectTouch({"rightClick", 0, 0});
    injector->injectTouch({"click", 1, 1});

    EXPECT_THAT(window.await(XCB_BUTTON_PRESS, 3),
                ElementsAre(is(1, {500, 600}, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT),
                            is(3, {0, 0}), is(1, {1999, 1199})));
    EXPECT_THAT(window.await(XCB_BUTTON_RELEASE, 3), SizeIs(3));
}

TEST_F(XMouseInput, ADragHoldsTheButtonUntilItEndsOrTheInjectorCloses) {
    injector->injectTouch({"began", 0.1, 0.1});
    ASSERT_THAT(window.await(XCB_BUTTON_PRESS, 1), ElementsAre(is(1, {200, 120})));
    injector->injectTouch({"moved", 0.2, 0.2});
    injector->injectTouch({"ended", 0.3, 0.3});
    injector->injectPencil({"began", 0.5, 0.5, 0.7});
    injector->injectPencil({"moved", 0.6, 0.5, 0.7});
    injector->close();

    EXPECT_THAT(
        window.await(XCB_BUTTON_RELEASE, 2),
        ElementsAre(is(1, {600, 360}, XCB_BUTTON_MASK_1), is(1, {1200, 600}, XCB_BUTTON_MASK_1)));
    EXPECT_THAT(window.received(XCB_MOTION_NOTIFY), Contains(is(0, {400, 240}, XCB_BUTTON_MASK_1)));
}

TEST_F(XMouseInput, ADoubleTapIsTwoClicksOnOnePixel) {
    injector->injectTouch({"click", 0.5, 0.5, 1});
    injector->injectTouch({"click", 0.51, 0.51, 2});
    // This time the tablet has not told of the first tap.
    injector->injectTouch({"click", 0.1, 0.1, 2});
    injector->injectTouch({"rightClick", 0, 0});

    const auto releases = window.await(XCB_BUTTON_RELEASE, 5);
    const auto at = [](XPixel pixel) { return Field(&ReceivedInput::position, pixel); };
    const auto places =
        ElementsAre(at({1000, 600}), at({1000, 600}), at({200, 120}), at({200, 120}), at({0, 0}));
    EXPECT_THAT(window.received(XCB_BUTTON_PRESS), places);
    EXPECT_THAT(releases, places);
}

TEST_F(XMouseInput, ScrolledPixelsAddUpToABoundedNumberOfWheelSteps) {
    injector->injectTouch({"move", 0.5, 0.5});
    for (int i = 0; i < 9; ++i) injector->injectTouch({"scroll", 0, -10});
    injector->injectTouch({"scroll", 40, 0});
    injector->injectTouch({"magnify", 0, 50});
    injector->injectTouch({"scroll", -1e9, 0});
    injector->injectTouch({"rightClick", -1, -1});

    const XPixel centre{1000, 600};
    std::vector<Matcher<ReceivedInput>> expected{is(5, centre), is(5, centre), is(6, centre),
                                                 is(4, centre, XCB_MOD_MASK_CONTROL)};
    expected.insert(expected.end(), 25, is(7, centre));
    expected.push_back(is(3, centre));
    EXPECT_THAT(window.await(XCB_BUTTON_PRESS, expected.size()), ElementsAreArray(expected));
}

TEST_F(XMouseInput, GesturesChangeTheWorkspaceOrPressTheirShortcut) {
    injector->injectTouch({"systemGesture", 1});
    EXPECT_THAT(window.await(XCB_KEY_PRESS, 2),
                Contains(AllOf(Field(&ReceivedInput::symbol, "Up"),
                               Field(&ReceivedInput::state, XCB_MOD_MASK_CONTROL))));

    const auto reaches = [](const std::string& workspace) {
        return eventually([&] { return mustRun("xdotool get_desktop") == workspace; });
    };
    injector->injectTouch({"systemGesture", 4});
    injector->injectTouch({"systemGesture", 3});
    ASSERT_TRUE(reaches("1\n"));
    injector->injectTouch({"systemGesture", 4});
    EXPECT_TRUE(reaches("0\n"));
}

}  // namespace
}  // namespace pavo::test
