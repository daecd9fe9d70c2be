#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include "platform/linux/randr/desktop_map.h"
#include "platform/linux/randr/randr_state.h"
#include "platform/linux/randr/window_carrier.h"
#include "platform/subscribers.h"

namespace pavo {

/// The X screen: keeps a map of its displays up to date, whoever changes them. Thread-safe.
class RandrScreen {
public:
    RandrScreen();

    const XConnection& x() const { return x_; }

    /// Without a usable RandR the whole screen is one display, and nothing can be changed.
    bool canChange() const { return support_ == VirtualDisplaySupport::available; }

    /// Locked for as long as the result lives; never waits for the server.
    Guarded<DesktopMap>::Access<const DesktopMap> map() const { return map_.lock(); }

    Handle subscribe(std::function<void()> onChange);

    /// Runs `work` with the server to ourselves, so that no other client sees a layout half made.
    /// When it returns or throws, the map is up to date and the subscribers have been told.
    void change(const std::function<void()>& work);

    /// Goes from `state` to `wanted` and takes the windows along. Only within `change`.
    void apply(const RandrState& state, const RandrLayout& wanted);

private:
    void handle(const xcb_generic_event_t& event);
    DesktopMap readMap() const;

    /// Needs `serverMutex_`. True when the map has changed.
    bool refresh();

    const XConnection x_;
    const VirtualDisplaySupport support_;
    Guarded<DesktopMap> map_;
    Subscribers<> subscribers_;

    /// Keeps the event thread from reading the server in the middle of a change.
    std::mutex serverMutex_;
    /// The number of the request at which the map was read.
    std::uint32_t mapSequence_ = 0;
    WindowCarrier windows_{x_};

    std::optional<XEventThread> events_;
};

}  // namespace pavo
