/*
 * Turns touch and pencil events into mouse, scroll and gesture calls on the sink. Each `apply`
 * picks a path by the event's phase, and mouse events end in `post`, which sets the action and
 * keeps track of the left button. The paths share `anchor_`: absolute positions replace it and
 * take their delta from it, relative moves shift it, and clicks without a position happen at it.
 * Scrolls leave it alone and carry fractions of a pixel from one call to the next.
 */
#include "host/services/input/virtual_mouse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "host/services/input/modifier_flags.h"

namespace pavo {
namespace {

using Action = MouseEvent::Action;

constexpr double trackpadGain = 1.4;

// The code is a double because it arrives in the `x` of a touch.
struct SystemGesture {
    double code;
    DesktopAction action;
};

constexpr auto systemGestures = std::to_array<SystemGesture>({
    {1, DesktopAction::showAllWindows},
    {2, DesktopAction::showApplicationWindows},
    {3, DesktopAction::spaceToRight},
    {4, DesktopAction::spaceToLeft},
});

double clampedToUnit(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Gives nothing for a phase outside a drag, so that the caller can try other meanings or post
// nothing.
std::optional<Action> dragAction(std::string_view phase) {
    if (phase == "began") return Action::down;
    if (phase == "moved") return Action::drag;
    if (endsDrag(phase)) return Action::up;
    return std::nullopt;
}

PenState penStateOf(const PavoPencilEvent& pencil) {
    PenState pen{.pressure = clampedToUnit(pencil.pressure)};
    if (pencil.altitude > 0) {
        // The cosine of the altitude is how far the pencil leans: 0 when upright, 0.5 at π/3. The
        // azimuth splits that into x and y, so an azimuth of 0 gives {0.5, 0}.
        const double tilt = clampedToUnit(std::cos(pencil.altitude));
        pen.tilt = {std::cos(pencil.azimuth) * tilt, std::sin(pencil.azimuth) * tilt};
    }
    if (pencil.rollAngle != 0) pen.rotationDegrees = pencil.rollAngle * 180 / std::numbers::pi;
    return pen;
}

/// Adds `amount` to `residue` and takes the whole pixels out again. A residue of the other way is
/// dropped first.
std::int32_t takeWholePixels(double amount, double& residue) {
    constexpr double most = std::numeric_limits<std::int32_t>::max();
    // Without this, a residue of 0.9 would swallow most of a first step of -1 the other way.
    if ((amount < 0 && residue > 0) || (amount > 0 && residue < 0)) residue = 0;
    double whole = 0;
    // `modf` cuts towards zero, so two amounts of 0.6 give 0 and then 1, with 0.2 left over.
    residue = std::modf(amount + residue, &whole);
    // Clamped first, because casting a double that is out of range is undefined.
    return static_cast<std::int32_t>(std::clamp(whole, -most, most));
}

}  // namespace

bool endsDrag(std::string_view phase) {
    return phase == "ended" || phase == "cancelled";
}

void VirtualMouse::setDisplay(DisplayId display) {
    // Must come before the display changes, since the release is posted at the old anchor with the
    // old bounds.
    releaseButton();
    display_ = display;
    anchor_.reset();
}

void VirtualMouse::apply(const PavoTouchEvent& touch) {
    const auto modifiers = modifiersOf(touch.modifierFlags);
    // A tap count of zero still makes a single click.
    const auto clickState = std::max<std::int64_t>(touch.tapCount, 1);
    // Takes "moved", which drags with the button down; "move" below only moves the pointer.
    if (const auto action = dragAction(touch.phase)) {
        MouseEvent event = anchorAt(touch.x, touch.y, modifiers);
        event.clickState = clickState;
        post(*action, event);
    } else if (touch.phase == "move") {
        post(Action::move, anchorAt(touch.x, touch.y, modifiers));
    } else if (touch.phase == "relativeMove") {
        moveRelative(touch.x, touch.y, modifiers);
    } else if (touch.phase == "click") {
        click(touch, MouseButton::left, clickState);
    } else if (touch.phase == "rightClick") {
        click(touch, MouseButton::right, 1);
    } else if (touch.phase == "scroll") {
        postScroll(touch.x, touch.y, modifiers);
    } else if (touch.phase == "magnify") {
        // A pinch becomes a vertical scroll with Command held, added to whatever modifiers came
        // with it.
        Modifiers zooming = modifiers.value_or(Modifiers{});
        zooming.command = true;
        postScroll(0, touch.y, zooming);
    } else if (touch.phase == "systemGesture") {
        // Rounded because the table is searched for an exact match.
        postSystemGesture(std::round(touch.x));
    }
}

void VirtualMouse::apply(const PavoPencilEvent& pencil) {
    MouseEvent event = anchorAt(pencil.x, pencil.y, modifiersOf(pencil.modifierFlags));
    event.pen = penStateOf(pencil);
    const auto action = pencil.phase == "hover" ? Action::move : dragAction(pencil.phase);
    if (action) post(*action, event);
}

void VirtualMouse::releaseButton() {
    // `post` clears the flag, so a second call posts nothing.
    if (isButtonDown_) post(Action::up, atAnchor(std::nullopt));
}

MouseEvent VirtualMouse::anchorAt(double x, double y, std::optional<Modifiers> modifiers) {
    const Rect bounds = displays_.bounds(display_);
    // On a display that starts at 1920 and is 1000 wide, an x of 0.5 lands at 2420. Values outside
    // 0 to 1 land on the edge.
    const Point point{bounds.x + clampedToUnit(x) * bounds.width,
                      bounds.y + clampedToUnit(y) * bounds.height};
    MouseEvent event{.position = point, .display = bounds, .modifiers = modifiers};
    // The first event after a reset has no previous point and so gets no delta.
    if (const auto previous = std::exchange(anchor_, point)) {
        event.delta = {std::round(point.x - previous->x), std::round(point.y - previous->y)};
    }
    return event;
}

MouseEvent VirtualMouse::atAnchor(std::optional<Modifiers> modifiers) const {
    const Rect bounds = displays_.bounds(display_);
    if (anchor_) return {.position = *anchor_, .display = bounds, .modifiers = modifiers};
    // The real pointer may be on another display, so the event does not name this one.
    return {.position = pointer_.location().value_or(bounds.center()), .modifiers = modifiers};
}

void VirtualMouse::moveRelative(double dx, double dy, std::optional<Modifiers> modifiers) {
    const Rect bounds = displays_.bounds(display_);
    if (bounds.isEmpty()) return;

    Point base = atAnchor(modifiers).position;
    // Clamping a pointer from another display would pin it to an edge, so it starts from the
    // centre.
    if (!anchor_ && !bounds.contains(base)) base = bounds.center();
    anchor_ = {std::clamp(base.x + trackpadGain * dx, bounds.x, bounds.maxX()),
               std::clamp(base.y + trackpadGain * dy, bounds.y, bounds.maxY())};
    post(Action::move, atAnchor(modifiers));
}

void VirtualMouse::click(const PavoTouchEvent& touch, MouseButton button, std::int64_t clickState) {
    const auto modifiers = modifiersOf(touch.modifierFlags);
    // Only a pair of negative coordinates means that no position was sent.
    const bool hasNoPosition = touch.x < 0 && touch.y < 0;
    MouseEvent event = hasNoPosition ? atAnchor(modifiers) : anchorAt(touch.x, touch.y, modifiers);
    event.button = button;
    event.clickState = clickState;
    post(Action::down, event);
    post(Action::up, event);
}

void VirtualMouse::postScroll(double dx, double dy, std::optional<Modifiers> modifiers) {
    // Timed as it arrives: the sink may turn it into steps of a wheel only later.
    const Instant now = clock_.now();
    if (lastScroll_ && now - *lastScroll_ > scrollPause) {
        scrollResidue_ = {};
        startsScrollAfresh_ = true;
    }
    lastScroll_ = now;

    ScrollEvent event{.dx = takeWholePixels(dx, scrollResidue_.x),
                      .dy = takeWholePixels(dy, scrollResidue_.y),
                      .modifiers = modifiers};
    // The residue is kept and `startsScrollAfresh_` stays set until a scroll is really posted.
    if (event.dx == 0 && event.dy == 0) return;
    event.startsAfresh = std::exchange(startsScrollAfresh_, false);
    sink_.post(event);
}

void VirtualMouse::postSystemGesture(double code) {
    const auto gesture = std::ranges::find(systemGestures, code, &SystemGesture::code);
    if (gesture != systemGestures.end()) sink_.perform(gesture->action);
}

void VirtualMouse::post(Action action, MouseEvent event) {
    event.action = action;
    if (action == Action::down || action == Action::up) {
        event.delta.reset();
        // A right click during a drag leaves the flag alone, so the left button can still be
        // released.
        if (event.button == MouseButton::left) isButtonDown_ = action == Action::down;
    }
    sink_.post(event);
}

}  // namespace pavo
