/*
 * Makes the request first and then opens the matching settings pane, passing on the text that
 * `open` returns, so a caller has to show that text to the user when there is one.
 */
#include "host/services/permissions/permission_prompts.h"

namespace pavo {

std::optional<std::string> requestAccessibilityPermission(Permissions& permissions,
                                                          SystemSettings& settings) {
    permissions.request(Permission::accessibility);
    return settings.open(SettingsPane::accessibility);
}

std::optional<std::string> requestScreenCapturePermission(Permissions& permissions,
                                                          SystemSettings& settings) {
    permissions.request(Permission::screenCapture);
    return settings.open(SettingsPane::screenCapture);
}

}  // namespace pavo
