#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/guarded.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/linux/x11/x_geometry.h"

namespace pavo::test {

struct ReceivedInput {
    /// `XCB_MOTION_NOTIFY`, `XCB_BUTTON_PRESS`, `XCB_KEY_RELEASE` and so on.
    int type = 0;
    /// The button or the keycode.
    int detail = 0;
    /// Counted from the window's top left corner.
    XPixel position;
    /// `XCB_MOD_MASK_CONTROL`, `XCB_BUTTON_MASK_1` and so on, as they were just before.
    std::uint16_t state = 0;
    /// Of a key: its symbol's name, as in "Return", and what it writes.
    std::string symbol;
    std::string text;
    Instant time;
};

std::ostream& operator<<(std::ostream& stream, const ReceivedInput& input);

/// An application's window that records the input it gets. As a toolkit does, it looks a key up in
/// the layout as it is when the event is read. Thread-safe.
class InputWindow {
public:
    /// Covers `area` without a frame. Returns once the window manager has given it the focus.
    explicit InputWindow(XArea area);

    /// Those of one type, in order.
    std::vector<ReceivedInput> received(int type) const;

    /// Waits until there are `count` of the type; fewer come back when they never arrive.
    std::vector<ReceivedInput> await(int type, std::size_t count) const;

    /// What the keys wrote that were pressed without Control or Alt.
    std::string typedText() const;

    void clear() { received_.exchange({}); }

    /// Shows the theme's cursor of that name over the window, and names it as toolkits do.
    void setCursor(const std::string& name);

    /// The application is busy, and reads no event, while the lock is held.
    [[nodiscard]] std::unique_lock<std::mutex> stall() { return std::unique_lock(reading_); }

private:
    void show(XArea area);
    void record(const xcb_generic_event_t& event);
    void lookUpKey(ReceivedInput& key) const;

    XConnection x_;
    const xcb_window_t window_ = xcb_generate_id(x_.get());
    std::mutex reading_;
    Guarded<std::vector<ReceivedInput>> received_;
    std::optional<XEventThread> events_;
};

}  // namespace pavo::test
