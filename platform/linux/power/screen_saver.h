#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/handle.h"
#include "platform/linux/x11/x_connection.h"

namespace pavo {

/// What blanks the displays of an idle user: the X server's screen saver with its DPMS, and the
/// desktop's own timer where it has one.
class ScreenSaver {
public:
    /// `onWake` is called on a thread of this object when blanked displays light up again.
    explicit ScreenSaver(std::function<void()> onWake);

    /// Empty when neither can be held off. The handle must not outlive this object.
    Handle suspend(const std::string& reason);

    /// Lights the displays and restarts the timer. False when the server refuses.
    bool reset();

private:
    Handle suspendServer();
    void handle(const xcb_generic_event_t& event);

    const XConnection x_;
    const xcb_query_extension_reply_t* const extension_;
    const std::function<void()> onWake_;
    bool isBlanked_ = false;
    std::optional<XEventThread> events_;
};

}  // namespace pavo
