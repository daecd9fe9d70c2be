/*
 * Finds out once, at construction, what the X server offers, and answers from two flags from then
 * on. The connection serves only these checks and closes when the constructor returns.
 */
#include "platform/linux/x11/x11_permissions.h"

#include "platform/linux/environment_variable.h"
#include "platform/linux/x11/x_connection.h"
#include "platform/log.h"

namespace pavo {
namespace {

constexpr Log logger{"X11Permissions"};

// A request that brings no reply counts as a missing extension.
bool hasExtension(const XConnection& x, std::string_view name) {
    const auto reply =
        x.ask(xcb_query_extension, xcb_query_extension_reply, name.size(), name.data());
    return reply && reply->present;
}

/// Only a recent Xwayland makes itself known. `WAYLAND_DISPLAY` can be left over from an earlier
/// session, so the session's type has the last word.
bool isUnderWayland(const XConnection& x) {
    // With `WAYLAND_DISPLAY` set, an empty session type means Wayland, while "x11" does not unless
    // the server has the XWAYLAND extension.
    const auto session = environmentVariable("XDG_SESSION_TYPE");
    return hasExtension(x, "XWAYLAND") || session == "wayland" ||
           (session != "x11" && !environmentVariable("WAYLAND_DISPLAY").empty());
}

bool hasExtensionFor(const XConnection& x, std::string_view name, std::string_view purpose) {
    if (hasExtension(x, name)) return true;
    logger.error("The X server lacks the {} extension, which {} needs", name, purpose);
    return false;
}

}  // namespace

X11Permissions::X11Permissions() {
    const XConnection x;
    if (isUnderWayland(x)) {
        logger.error(
            "This is a Wayland session, where an X11 program can neither capture the screen nor "
            "post input. Log in to an X11 (Xorg) session to use Pavoline.");
        // Both flags keep their initial false.
        return;
    }
    // Capture needs both extensions. The second is not looked for when the first is missing, so
    // only one error is logged.
    canCapture_ = hasExtensionFor(x, "MIT-SHM", "screen capture") &&
                  hasExtensionFor(x, "DAMAGE", "screen capture");
    canPostInput_ = hasExtensionFor(x, "XTEST", "input");
}

bool X11Permissions::isGranted(Permission permission) const {
    // Any permission other than screen capture gets the answer for input.
    return permission == Permission::screenCapture ? canCapture_ : canPostInput_;
}

}  // namespace pavo
