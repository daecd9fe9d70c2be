#include "platform/linux/input/x_mouse.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/linux/input/xtest.h"

namespace pavo {
namespace {

constexpr xcb_button_t leftButton = 1;
constexpr xcb_button_t rightButton = 3;
constexpr xcb_button_t wheelUp = 4;
constexpr xcb_button_t wheelDown = 5;
constexpr xcb_button_t wheelLeft = 6;
constexpr xcb_button_t wheelRight = 7;

/// The longest that common toolkits wait for a second click.
constexpr auto doubleClickTime = 500ms;
/// How many points apart two taps of a finger may land and still mean one place.
constexpr int doubleTapReach = 40;
constexpr std::int64_t tripleClick = 3;

constexpr auto longestFreeze = 250ms;
constexpr auto freezePollInterval = 1ms;

}  // namespace

XMouse::~XMouse() {
    for (const xcb_button_t button : heldButtons_) injectXEvent(x_, XCB_BUTTON_RELEASE, button);
}

void XMouse::perform(const MouseEvent& event) {
    const xcb_button_t button = event.button == MouseButton::left ? leftButton : rightButton;
    const XPixel pixel = pixelOf(event);
    if (event.action == MouseEvent::Action::down) {
        return press(button, pixel, event.clickState.value_or(1));
    }

    // A press that was moved to join a run must not turn into a drag back to the finger.
    const bool restsOnPress = heldButtons_.contains(run_.button) && pixel == run_.aimedAt;
    injectXMotion(x_, restsOnPress ? run_.pixel : pixel);
    if (event.action == MouseEvent::Action::up && heldButtons_.erase(button) > 0) {
        injectXEvent(x_, XCB_BUTTON_RELEASE, button);
        awaitRelease(button);
    }
}

void XMouse::perform(const ScrollEvent& event) {
    if (event.startsAfresh) {
        residueX_ = 0;
        residueY_ = 0;
    }
    turnWheel(event.dy, residueY_, wheelUp, wheelDown);
    turnWheel(event.dx, residueX_, wheelLeft, wheelRight);
}

XPixel XMouse::pixelOf(const MouseEvent& event) const {
    const XPixel pixel = displays_.toPixel(event.position);
    if (event.display.isEmpty()) return pixel;
    const XPixel beyond = displays_.toPixel({event.display.maxX(), event.display.maxY()});
    return {std::min(pixel.x, beyond.x - 1), std::min(pixel.y, beyond.y - 1)};
}

bool XMouse::continuesRun(xcb_button_t button, XPixel pixel) const {
    return button == run_.button && clock_.now() - run_.lastPress <= doubleClickTime &&
           std::hypot(pixel.x - run_.pixel.x, pixel.y - run_.pixel.y) <=
               doubleTapReach * displays_.scale();
}

/// X events have no click count: applications count the presses that are close in time and place.
/// So a further tap lands on the pixel of the first, and only the clicks that are missing are
/// added.
void XMouse::press(xcb_button_t button, XPixel pixel, std::int64_t clickState) {
    if (clickState < 2 || !continuesRun(button, pixel)) run_ = {.button = button, .pixel = pixel};
    run_.aimedAt = pixel;
    run_.lastPress = clock_.now();

    // The server ignores the press of a button that is down.
    if (!heldButtons_.insert(button).second) injectXEvent(x_, XCB_BUTTON_RELEASE, button);
    injectXMotion(x_, run_.pixel);
    while (++run_.presses < std::min(clickState, tripleClick)) {
        click(button);
        awaitRelease(button);
    }
    injectXEvent(x_, XCB_BUTTON_PRESS, button);
}

/// A window manager freezes the pointer while it looks at a press, and the server then delivers
/// what has piled up at the newest position. Taps that the network hands over in a burst would all
/// land on the last one.
void XMouse::awaitRelease(xcb_button_t button) const {
    const auto isDown = [&] {
        const auto pointer = x_.ask(xcb_query_pointer, xcb_query_pointer_reply, x_.root());
        return pointer && (pointer->mask & XCB_BUTTON_MASK_1 << (button - 1)) != 0;
    };
    const Instant deadline = clock_.now() + longestFreeze;
    while (isDown() && clock_.now() < deadline) std::this_thread::sleep_for(freezePollInterval);
}

void XMouse::turnWheel(std::int32_t pixels, std::int64_t& residue, xcb_button_t positive,
                       xcb_button_t negative) const {
    // What one event cannot turn is carried to the next, but not so much that a wild amount would
    // keep the wheel turning for ever, and never into a scroll that has turned back.
    constexpr std::int64_t maxSteps = maxWheelStepsPerEvent;
    constexpr std::int64_t maxCarried = maxSteps * pixelsPerWheelStep;
    if ((pixels < 0 && residue > 0) || (pixels > 0 && residue < 0)) residue = 0;
    residue += pixels;
    const std::int64_t steps = std::clamp(residue / pixelsPerWheelStep, -maxSteps, maxSteps);
    residue = std::clamp(residue - steps * pixelsPerWheelStep, -maxCarried, maxCarried);
    for (auto left = std::abs(steps); left > 0; --left) click(steps > 0 ? positive : negative);
}

void XMouse::click(xcb_button_t button) const {
    injectXEvent(x_, XCB_BUTTON_PRESS, button);
    injectXEvent(x_, XCB_BUTTON_RELEASE, button);
}

}  // namespace pavo
