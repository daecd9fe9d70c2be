#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/preferences.h"

namespace pavo {

using PreferenceValues = std::map<std::string, Preferences::Value, std::less<>>;

/// An indented JSON object. Bytes are an array of numbers.
std::string printPreferences(const PreferenceValues& values);

/// Nothing unless the text is a JSON object. Members that fit no kind of value are left out.
std::optional<PreferenceValues> parsePreferences(std::string_view text);

}  // namespace pavo
