#include "platform/linux/power/screen_saver.h"

#include <xcb/dpms.h>
#include <xcb/screensaver.h>

#include "platform/linux/power/bus.h"

namespace pavo {
namespace {

constexpr BusObject desktopScreenSaver{
    "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"};

Handle suspendDesktop(const std::string& reason) {
    const auto bus = std::make_shared<Bus>(openSessionBus());
    if (!call(*bus, desktopScreenSaver, "Inhibit", "ss", "Pavoline", reason.c_str())) return {};

    // An inhibition ends when its owner leaves the bus.
    return Handle([bus] { bus->reset(); });
}

bool isBlank(std::uint8_t state) {
    return state == XCB_SCREENSAVER_STATE_ON || state == XCB_SCREENSAVER_STATE_CYCLE;
}

}  // namespace

ScreenSaver::ScreenSaver(std::function<void()> onWake)
    : extension_(x_.extension(xcb_screensaver_id)), onWake_(std::move(onWake)) {
    if (!extension_) return;
    xcb_screensaver_select_input(x_.get(), x_.root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
    const auto info =
        x_.ask(xcb_screensaver_query_info, xcb_screensaver_query_info_reply, x_.root());
    isBlanked_ = info && isBlank(info->state);
    events_.emplace(x_, "app.pavoline.screensaver", [this](const auto& event) { handle(event); });
}

Handle ScreenSaver::suspend(const std::string& reason) {
    return combined(suspendServer(), suspendDesktop(reason));
}

bool ScreenSaver::reset() {
    // Refused while DPMS is disabled, and the displays are on then anyway.
    if (x_.extension(xcb_dpms_id)) xcb_dpms_force_level(x_.get(), XCB_DPMS_DPMS_MODE_ON);
    return x_.succeeded(xcb_force_screen_saver_checked(x_.get(), XCB_SCREEN_SAVER_RESET));
}

Handle ScreenSaver::suspendServer() {
    if (!extension_ || !x_.succeeded(xcb_screensaver_suspend_checked(x_.get(), true))) return {};
    return Handle([this] { x_.succeeded(xcb_screensaver_suspend_checked(x_.get(), false)); });
}

void ScreenSaver::handle(const xcb_generic_event_t& event) {
    if (eventType(event) != extension_->first_event + XCB_SCREENSAVER_NOTIFY) return;

    // A reset is announced even when the displays were lit already.
    const auto& notice = reinterpret_cast<const xcb_screensaver_notify_event_t&>(event);
    if (std::exchange(isBlanked_, isBlank(notice.state)) && !isBlanked_) onWake_();
}

}  // namespace pavo
