#pragma once

#include <filesystem>
#include <string_view>

namespace pavo {

/// `$XDG_CONFIG_HOME`, or else `.config` in the user's home.
std::filesystem::path userConfigFolder();

/// Makes the file, and its folder, or replaces it: whatever happens, it holds all of its old
/// content or all of the new. Only the user can read it. Throws `std::system_error`.
void replaceFile(const std::filesystem::path& file, std::string_view content);

}  // namespace pavo
