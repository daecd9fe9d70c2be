#include "platform/linux/application/x_workspaces.h"

namespace pavo {

void XWorkspaces::showOnAll(std::uintptr_t window) {
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    constexpr std::uint32_t askedByApplication = 1;
    const xcb_client_message_event_t message{.response_type = XCB_CLIENT_MESSAGE,
                                             .format = 32,
                                             .window = static_cast<xcb_window_t>(window),
                                             .type = x_.atom("_NET_WM_DESKTOP"),
                                             .data = {.data32 = {allDesktops, askedByApplication}}};
    x_.succeeded(xcb_send_event_checked(
        x_.get(), false, x_.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message)));
}

}  // namespace pavo
