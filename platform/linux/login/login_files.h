#pragma once

#include <string>
#include <string_view>

#include "platform/login_items.h"

namespace pavo {

/// The systemd target that a desktop reaches once it has a display, where it knows of systemd at
/// all; many X11 sessions never do.
constexpr std::string_view sessionTarget = "graphical-session.target";

/// The target that the user's service manager reaches at every login, which starts an agent.
constexpr std::string_view loginTarget = "default.target";

/// The texts of the files that start a program at login. Its path may hold any character.
std::string autostartEntry(const std::string& program);
std::string systemdUnit(const LaunchAgent& agent);

}  // namespace pavo
