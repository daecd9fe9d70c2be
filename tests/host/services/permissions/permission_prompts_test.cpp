#include "host/services/permissions/permission_prompts.h"

#include <gmock/gmock.h>

#include "tests/support/fake_permissions.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;

TEST(PermissionPrompts, EachAsksAndOpensItsOwnPaneEvenWhenGranted) {
    FakePermissions permissions;
    FakeSystemSettings settings;

    requestAccessibilityPermission(permissions, settings);
    requestScreenCapturePermission(permissions, settings);

    EXPECT_THAT(permissions.requests,
                ElementsAre(Permission::accessibility, Permission::screenCapture));
    EXPECT_THAT(settings.opened,
                ElementsAre(SettingsPane::accessibility, SettingsPane::screenCapture));
}

}  // namespace
}  // namespace pavo::test
