#pragma once

#include "platform/permissions.h"
#include "platform/system_settings.h"

namespace pavo {

/// Each asks the system for its permission and opens the pane where the user can grant it, whether
/// or not it is granted already. Where there is no such pane, it gives what the user can do
/// instead. Called on the main thread.
std::optional<std::string> requestAccessibilityPermission(Permissions& permissions,
                                                          SystemSettings& settings);
std::optional<std::string> requestScreenCapturePermission(Permissions& permissions,
                                                          SystemSettings& settings);

}  // namespace pavo
