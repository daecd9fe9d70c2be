#pragma once

#include <string>
#include <string_view>

namespace pavo {

bool isValidUtf8(std::string_view text);

/// Changes the case of every letter, beyond ASCII too. Bytes that are not UTF-8 stay as they are.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

/// Without the white space and line breaks at either end.
std::string_view trimmed(std::string_view text);

}  // namespace pavo
