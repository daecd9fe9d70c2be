#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/display_layout.h"
#include "platform/input_sink.h"
#include "platform/pointer.h"
#include "shared/protocol/input_events.h"

namespace pavo {

/// Gives touches and pencil strokes their meaning as the events of a mouse on one display. Every
/// number that it is given must be finite. Not thread-safe.
class VirtualMouse {
public:
    /// A scroll that comes after this long starts afresh, as one does that turns back: what the
    /// scroll before left over is dropped, so that it never turns the old way.
    static constexpr Duration scrollPause = 500ms;

    VirtualMouse(DisplayId display, InputSink& sink, const Pointer& pointer,
                 const DisplayLayout& displays, const Clock& clock)
        : display_(display), sink_(sink), pointer_(pointer), displays_(displays), clock_(clock) {}

    DisplayId display() const { return display_; }
    void setDisplay(DisplayId display);

    void apply(const PavoTouchEvent& touch);
    void apply(const PavoPencilEvent& pencil);

    bool isButtonDown() const { return isButtonDown_; }

    /// False once the display is gone, whose touches would land in some corner of another.
    bool hasDisplay() const { return !displays_.bounds(display_).isEmpty(); }

    /// Ends a drag where it is.
    void releaseButton();

private:
    /// Moves the anchor to a normalised position and returns the move that gets there.
    MouseEvent anchorAt(double x, double y, std::optional<Modifiers> modifiers);
    MouseEvent atAnchor(std::optional<Modifiers> modifiers) const;
    void moveRelative(double dx, double dy, std::optional<Modifiers> modifiers);
    void click(const PavoTouchEvent& touch, MouseButton button, std::int64_t clickState);
    void postScroll(double dx, double dy, std::optional<Modifiers> modifiers);
    void postSystemGesture(double code);
    void post(MouseEvent::Action action, MouseEvent event);

    DisplayId display_;
    InputSink& sink_;
    const Pointer& pointer_;
    const DisplayLayout& displays_;
    const Clock& clock_;

    /// Where the pointer was last put from here.
    std::optional<Point> anchor_;
    /// The fractions of a pixel that were scrolled and not yet posted.
    Point scrollResidue_;
    std::optional<Instant> lastScroll_;
    /// Until a scroll is posted, the sink may still hold what was left over before this mouse or
    /// before a pause.
    bool startsScrollAfresh_ = true;
    bool isButtonDown_ = false;
};

/// True for the phases that lift the finger or the pencil.
bool endsDrag(std::string_view phase);

}  // namespace pavo
