#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "platform/clock.h"
#include "platform/input_sink.h"
#include "platform/linux/x11/x11_displays.h"
#include "platform/linux/x11/x_connection.h"

namespace pavo {

/// Moves X's pointer and works its buttons and its wheel. No event waits for an answer from the
/// server before it is sent. It leaves no button down when it goes. Used on one thread.
class XMouse {
public:
    static constexpr int pixelsPerWheelStep = 40;
    static constexpr int maxWheelStepsPerEvent = 25;

    XMouse(const XConnection& x, const X11Displays& displays, const Clock& clock)
        : x_(x), displays_(displays), clock_(clock) {}
    ~XMouse();

    void perform(const MouseEvent& event);
    void perform(const ScrollEvent& event);

private:
    /// Presses of one button at one pixel in quick succession, which an application counts.
    struct ClickRun {
        xcb_button_t button = 0;
        XPixel pixel;
        /// Where the last press was asked for, which may be a little beside `pixel`.
        XPixel aimedAt;
        Instant lastPress;
        std::int64_t presses = 0;
    };

    XPixel pixelOf(const MouseEvent& event) const;
    bool continuesRun(xcb_button_t button, XPixel pixel) const;
    void press(xcb_button_t button, XPixel pixel, std::int64_t clickState);
    void awaitRelease(xcb_button_t button) const;
    void turnWheel(std::int32_t pixels, std::int64_t& residue, xcb_button_t positive,
                   xcb_button_t negative) const;
    void click(xcb_button_t button) const;

    const XConnection& x_;
    const X11Displays& displays_;
    const Clock& clock_;
    std::set<xcb_button_t> heldButtons_;
    ClickRun run_;
    std::int64_t residueX_ = 0;
    std::int64_t residueY_ = 0;
};

}  // namespace pavo
