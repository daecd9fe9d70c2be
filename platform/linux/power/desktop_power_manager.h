#pragma once

#include <string>

#include "platform/handle.h"

namespace pavo {

/// Holds off the suspend of an idle machine that the desktop's own power manager decides on, as
/// KDE Plasma's and Xfce's do, while the handle lives. Empty where no such service runs on the
/// session bus; none is started for it.
Handle inhibitDesktopSuspend(const std::string& reason);

}  // namespace pavo
