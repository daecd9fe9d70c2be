#include "host/services/permissions/permission_prompts.h"

#include <gmock/gmock.h>

#include "tests/support/fake_permissions.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

TEST(PermissionPrompts, EachAsksAndOpensItsOwnPaneEvenWhenGrantedOrSaysWhatServes) {
    FakePermissions permissions;
    FakeSystemSettings settings;

    EXPECT_EQ(requestAccessibilityPermission(permissions, settings), std::nullopt);
    settings.advice = "Log in to an X11 session.";
    EXPECT_EQ(requestScreenCapturePermission(permissions, settings), settings.advice);

    EXPECT_THAT(permissions.requests,
                ElementsAre(Permission::accessibility, Permission::screenCapture));
    EXPECT_THAT(settings.opened,
                ElementsAre(SettingsPane::accessibility, SettingsPane::screenCapture));
}

}  // namespace
}  // namespace pavo::test
