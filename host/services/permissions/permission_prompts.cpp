#include "host/services/permissions/permission_prompts.h"

namespace pavo {

void requestAccessibilityPermission(Permissions& permissions, SystemSettings& settings) {
    permissions.request(Permission::accessibility);
    settings.open(SettingsPane::accessibility);
}

void requestScreenCapturePermission(Permissions& permissions, SystemSettings& settings) {
    permissions.request(Permission::screenCapture);
    settings.open(SettingsPane::screenCapture);
}

}  // namespace pavo
