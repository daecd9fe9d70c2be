#include <fmt/core.h>

#include "platform/linux/input/x_mouse.h"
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

TEST_F(XMouseInput, AScrollBeyondTheBoundCarriesTheRestToTheNext) {
    injector->injectTouch({"move", 0.5, 0.5});
    injector->injectTouch({"scroll", 0, 30 * XMouse::pixelsPerWheelStep});
    injector->injectTouch({"scroll", 0, XMouse::pixelsPerWheelStep});
    injector->injectTouch({"rightClick", -1, -1});

    std::vector<Matcher<ReceivedInput>> expected(31, is(4, {1000, 600}));
    expected.push_back(is(3, {1000, 600}));
    EXPECT_THAT(window.await(XCB_BUTTON_PRESS, expected.size()), ElementsAreArray(expected));
}

TEST_F(XMouseInput, WhatAScrollCouldNotTurnIsDroppedWhenItTurnsBackOrPauses) {
    constexpr int step = XMouse::pixelsPerWheelStep;
    injector->injectTouch({"move", 0.5, 0.5});
    injector->injectTouch({"scroll", 0, 30 * step});
    injector->injectTouch({"scroll", 0, -step});
    injector->injectTouch({"scroll", 0, 30 * step});
    clock.advance(VirtualMouse::scrollPause + 1ms);
    injector->injectTouch({"scroll", 0, step});

    // Less than a step is carried only while the scroll goes on.
    injector->injectTouch({"scroll", 3 * step / 4, 0});
    clock.advance(VirtualMouse::scrollPause);
    injector->injectTouch({"scroll", 3 * step / 4, 0});
    clock.advance(VirtualMouse::scrollPause + 1ms);
    injector->injectTouch({"scroll", 3 * step / 4, 0});
    injector->injectTouch({"rightClick", -1, -1});

    const XPixel centre{1000, 600};
    std::vector<Matcher<ReceivedInput>> expected(25, is(4, centre));
    expected.push_back(is(5, centre));
    expected.insert(expected.end(), 26, is(4, centre));
    expected.push_back(is(6, centre));
    expected.push_back(is(3, centre));
    EXPECT_THAT(window.await(XCB_BUTTON_PRESS, expected.size()), ElementsAreArray(expected));
}

/// Has the window manager go by another name while it lives.
class WindowManagerName {
public:
    explicit WindowManagerName(const std::string& name) {
        xcb_create_window(x_.get(), 0, window_, x_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window_, x_.atom("_NET_WM_NAME"),
                            x_.atom("UTF8_STRING"), 8, name.size(), name.data());
        setCheck(&window_, 1);
    }

    ~WindowManagerName() {
        setCheck(original_.data(), original_.size() / sizeof(xcb_window_t));
        xcb_destroy_window(x_.get(), window_);
        x_.flush();
    }

private:
    void setCheck(const void* windows, std::size_t count) const {
        EXPECT_TRUE(x_.succeeded(xcb_change_property_checked(
            x_.get(), XCB_PROP_MODE_REPLACE, x_.root(), x_.atom("_NET_SUPPORTING_WM_CHECK"),
            XCB_ATOM_WINDOW, 32, count, windows)));
    }

    XConnection x_;
    const xcb_window_t window_ = xcb_generate_id(x_.get());
    const std::string original_ = x_.property(x_.root(), x_.atom("_NET_SUPPORTING_WM_CHECK"));
};

TEST_F(XMouseInput, AnOverviewGesturePressesTheDesktopsOwnShortcutOrNothing) {
    const auto pressedFor = [&](std::optional<std::string> windowManager) {
        std::optional<WindowManagerName> name;
        if (windowManager) name.emplace(*windowManager);
        window.clear();
        injector->injectTouch({"systemGesture", 1});
        injector->injectTouch({"systemGesture", 2});
        injector->injectKey({"\x1B"});
        EXPECT_TRUE(eventually([&] {
            return Value(window.received(XCB_KEY_RELEASE),
                         Contains(Field(&ReceivedInput::symbol, "Escape")));
        }));
        std::vector<std::string> pressed;
        for (const auto& key : window.received(XCB_KEY_PRESS)) {
            pressed.push_back(fmt::format("{} {}", key.symbol, key.state));
        }
        return pressed;
    };

    EXPECT_THAT(pressedFor(std::nullopt), ElementsAre("Escape 0"));
    EXPECT_THAT(pressedFor("GNOME Shell"), ElementsAre("Super_L 0", "Escape 0"));
    EXPECT_THAT(pressedFor("KWin"),
                ElementsAre("Super_L 0", "w 64", "Control_L 0", "F7 4", "Escape 0"));
}

TEST_F(XMouseInput, GesturesChangeTheWorkspace) {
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
