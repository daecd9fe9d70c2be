#include "platform/linux/preferences/preferences_json.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pavo {
namespace {

using Json = nlohmann::json;

constexpr int indent = 2;

bool isByte(const Json& json) {
    return json.is_number_unsigned() && json.get<std::uint64_t>() <= UINT8_MAX;
}

bool isText(const Json& json) {
    return json.is_string();
}

std::optional<Preferences::Value> valueOf(const Json& json) {
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_integer()) return json.get<std::int64_t>();
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();
    if (json.is_array() && std::all_of(json.begin(), json.end(), isByte)) return json.get<Bytes>();
    if (json.is_object() && std::all_of(json.begin(), json.end(), isText)) {
        return json.get<TextMap>();
    }
    return std::nullopt;
}

}  // namespace

std::string printPreferences(const PreferenceValues& values) {
    auto object = Json::object();
    for (const auto& [key, value] : values) {
        object[key] = std::visit([](const auto& held) { return Json(held); }, value);
    }
    return object.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace) + '\n';
}

std::optional<PreferenceValues> parsePreferences(std::string_view text) {
    const auto object = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::nullopt;
    PreferenceValues values;
    for (const auto& member : object.items()) {
        if (auto value = valueOf(member.value())) values.emplace(member.key(), std::move(*value));
    }
    return values;
}

}  // namespace pavo
