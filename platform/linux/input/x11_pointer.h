#pragma once

#include <atomic>
#include <map>
#include <optional>

#include "platform/linux/x11/x11_displays.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/pointer.h"

namespace pavo {

/// The core pointer. Its motion is heard as XInput 2 raw events, whichever window it is over, and
/// its shape is known from the names of the cursors that XFIXES announces.
class X11Pointer final : public Pointer {
public:
    /// Throws `std::runtime_error` when there is no X display.
    explicit X11Pointer(const X11Displays& displays);

    std::optional<Point> location() const override;
    PavoCursorShape shape() const override;
    Handle listen(std::function<void(Point location)> onEvent) override;

private:
    void followCursorName();

    const X11Displays& displays_;
    /// Apart from `x_`, where every answer would wake the event thread as well.
    XConnection queries_;
    XConnection x_;
    std::map<xcb_atom_t, PavoCursorShape> shapesByName_;
    std::atomic<xcb_atom_t> cursorName_ = XCB_ATOM_NONE;
    std::optional<XEventThread> cursorEvents_;
};

}  // namespace pavo
