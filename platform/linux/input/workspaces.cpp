#include "platform/linux/input/workspaces.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace pavo {
namespace {

std::optional<std::int64_t> numberOnRoot(const XConnection& x, xcb_atom_t name) {
    const std::string bytes = x.property(x.root(), name);
    std::uint32_t number = 0;
    if (bytes.size() != sizeof number) return std::nullopt;
    std::memcpy(&number, bytes.data(), sizeof number);
    return number;
}

}  // namespace

bool moveAlongWorkspaces(const XConnection& x, int offset) {
    const xcb_atom_t currentDesktop = x.atom("_NET_CURRENT_DESKTOP");
    const auto current = numberOnRoot(x, currentDesktop);
    const auto count = numberOnRoot(x, x.atom("_NET_NUMBER_OF_DESKTOPS"));
    if (!current || !count) return false;

    const std::int64_t wanted = *current + offset;
    if (wanted < 0 || wanted >= *count) return true;

    const xcb_client_message_event_t request{
        .response_type = XCB_CLIENT_MESSAGE,
        .format = 32,
        .window = x.root(),
        .type = currentDesktop,
        .data{.data32{static_cast<std::uint32_t>(wanted), XCB_CURRENT_TIME}}};
    xcb_send_event(x.get(), false, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    x.flush();
    return true;
}

}  // namespace pavo
