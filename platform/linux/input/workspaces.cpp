#include "platform/linux/input/workspaces.h"

#include "platform/linux/x11/ewmh.h"

namespace pavo {

bool moveAlongWorkspaces(const XConnection& x, int offset) {
    constexpr auto currentDesktop = "_NET_CURRENT_DESKTOP";
    const auto current = readHint(x, x.root(), currentDesktop);
    const auto count = readHint(x, x.root(), "_NET_NUMBER_OF_DESKTOPS");
    if (current.empty() || count.empty()) return false;

    const std::int64_t wanted = std::int64_t{current.front()} + offset;
    if (wanted >= 0 && wanted < count.front()) {
        askWindowManager(x, x.root(), currentDesktop,
                         {static_cast<std::uint32_t>(wanted), XCB_CURRENT_TIME});
    }
    return true;
}

}  // namespace pavo
