#pragma once

#include <string>
#include <string_view>

#include "platform/login_items.h"

namespace pavo {

/// The systemd target that a desktop reaches once it has a display.
constexpr std::string_view sessionTarget = "graphical-session.target";

/// The texts of the files that start a program at login. Its path may hold any character.
std::string autostartEntry(const std::string& program);
std::string systemdUnit(const LaunchAgent& agent);

}  // namespace pavo
