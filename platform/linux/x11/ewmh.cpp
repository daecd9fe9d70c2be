/*
 * Reads window properties as 32-bit numbers and sends requests to the window manager, over the
 * caller's connection and without keeping any state.
 */
#include "platform/linux/x11/ewmh.h"

#include <algorithm>
#include <cstring>

namespace pavo {

std::vector<std::uint32_t> readHint(const XConnection& x, xcb_window_t window,
                                    std::string_view name) {
    const std::string bytes = x.property(window, x.atom(name));
    // The division drops an incomplete word at the end: 10 bytes give 2 words.
    std::vector<std::uint32_t> words(bytes.size() / sizeof(std::uint32_t));
    if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * sizeof words[0]);
    return words;
}

void askWindowManager(const XConnection& x, xcb_window_t window, std::string_view request,
                      const std::array<std::uint32_t, 5>& arguments) {
    xcb_client_message_event_t message{.response_type = XCB_CLIENT_MESSAGE,
                                       .format = 32,
                                       .window = window,
                                       .type = x.atom(request)};
    std::ranges::copy(arguments, message.data.data32);
    // The event goes to the root window with these masks because the window manager listens there;
    // the window concerned is named inside the message.
    x.succeeded(xcb_send_event_checked(
        x.get(), false, x.root(),
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message)));
}

}  // namespace pavo
