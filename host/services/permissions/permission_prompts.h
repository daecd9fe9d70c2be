#pragma once

#include "platform/permissions.h"
#include "platform/system_settings.h"

namespace pavo {

/// Each asks the system for its permission and opens the pane where the user can grant it, whether
/// or not it is granted already. Called on the main thread.
void requestAccessibilityPermission(Permissions& permissions, SystemSettings& settings);
void requestScreenCapturePermission(Permissions& permissions, SystemSettings& settings);

}  // namespace pavo
