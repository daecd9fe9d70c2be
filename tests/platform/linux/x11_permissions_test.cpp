/*
 * Builds X11Permissions in differing surroundings, set by environment variables or by an X server
 * that lacks one extension, and checks what is granted and what is logged. The surroundings and
 * the log recorder must be in place before the object is made, so that whatever it finds and logs
 * at its start counts.
 */
#include "platform/linux/x11/x11_permissions.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "tests/support/bare_x_server.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_variable.h"

namespace pavo::test {
namespace {

TEST(X11Permissions, GrantsBothUnderX11AndNeitherUnderWayland) {
    // A session type of x11 wins over a left-over Wayland variable; for tty, which names neither
    // system, the variable decides.
    const struct {
        const char* session;
        const char* waylandDisplay;
        bool isGranted;
    } cases[] = {{"x11", "", true},
                 {"x11", "left-over", true},
                 {"tty", "", true},
                 {"wayland", "", false},
                 {"tty", "wayland-0", false}};

    for (const auto& [session, waylandDisplay, isGranted] : cases) {
        SCOPED_TRACE(fmt::format("{} {}", session, waylandDisplay));
        const ScopedVariable type("XDG_SESSION_TYPE", session);
        const ScopedVariable socket("WAYLAND_DISPLAY", waylandDisplay);
        const LogRecorder log;

        X11Permissions permissions;
        permissions.request(Permission::screenCapture);
        EXPECT_EQ(permissions.isGranted(Permission::screenCapture), isGranted);
        EXPECT_EQ(permissions.isGranted(Permission::accessibility), isGranted);
        // One message in all, although the object is asked three times.
        EXPECT_EQ(log.count("Wayland session"), isGranted ? 0 : 1);
    }
}

TEST(X11Permissions, AMissingExtensionCostsItsOwnPermission) {
    for (const std::string missing : {"DAMAGE", "XTEST"}) {
        const BareXServer server(missing);
        const LogRecorder log;

        const X11Permissions permissions;
        // Capture depends on DAMAGE and accessibility on XTEST, so losing one must leave the other
        // granted.
        EXPECT_EQ(permissions.isGranted(Permission::screenCapture), missing != "DAMAGE");
        EXPECT_EQ(permissions.isGranted(Permission::accessibility), missing != "XTEST");
        EXPECT_TRUE(log.contains("lacks the " + missing));
    }
}

}  // namespace
}  // namespace pavo::test
