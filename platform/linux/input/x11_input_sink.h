#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "platform/input_sink.h"
#include "platform/linux/x11/x11_displays.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/serial_queue.h"

namespace pavo {

/// Posts input through XTEST, from a thread of its own. Command arrives as Control and Option as
/// Alt; pixels of scrolling add up to wheel steps. XTEST has no pressure, tilt or rotation, so
/// those stop here. Destruction lets go of every key and button and puts the keyboard layout back.
class X11InputSink final : public InputSink {
public:
    /// Throws `std::runtime_error` when there is no X display. On a server that lacks XTEST or XKB
    /// it posts nothing. Lets go of what a killed predecessor left held.
    X11InputSink(const X11Displays& displays, const Clock& clock);
    ~X11InputSink() override;

    void post(const MouseEvent& event) override;
    void post(const ScrollEvent& event) override;
    void post(std::span<const KeyEvent> events) override;
    void cancelTyping() override;
    void perform(DesktopAction action) override;

private:
    struct Devices;

    void enqueue(std::size_t eventCount, bool mayDrop, std::function<void(Devices&)> work);

    XConnection x_;
    std::atomic<std::size_t> waitingEvents_ = 0;
    SerialQueue queue_{"app.pavoline.input"};
    /// Used and destroyed on the queue.
    std::unique_ptr<Devices> devices_;
};

}  // namespace pavo
