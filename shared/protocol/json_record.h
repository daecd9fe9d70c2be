#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "shared/protocol/enum_table.h"

/// JSON for records. A record lists its fields once, for both directions, and needs no header for
/// that:
///
///     static void fields(auto& self, auto& field) {
///         field("name", self.name);          // required
///         field("token", self.token);        // a std::optional: left out when absent
///         field.lenient("port", self.port);  // keeps its default when missing or unreadable
///         field.readOnly("old", self.old);   // lenient, and never written
///     }
///
/// Reading is strict about types and ranges, ignores unknown members and fails as a whole.
namespace pavo::json {

// Objects are written in field order, but read into a tree: finding a member of an ordered object
// takes linear time, which a peer could exploit.
using Input = nlohmann::json;
using Output = nlohmann::ordered_json;

template <class T, template <class...> class Template>
inline constexpr bool isA = false;
template <template <class...> class Template, class... Arguments>
inline constexpr bool isA<Template<Arguments...>, Template> = true;

template <class T>
bool read(const Input& input, T& value);

/// Fails only on a number that is not finite.
template <class T>
bool write(Output& output, const T& value);

struct FieldReader {
    const Input& object;
    bool isValid = true;

    template <class T>
    void operator()(const char* name, T& value) {
        const auto member = object.find(name);
        isValid &= member == object.end() ? isA<T, std::optional> : read(*member, value);
    }

    template <class T>
    void lenient(const char* name, T& value) {
        const auto member = object.find(name);
        if (T found{}; member != object.end() && read(*member, found)) value = std::move(found);
    }

    void readOnly(const char* name, auto& value) { lenient(name, value); }
};

struct FieldWriter {
    Output& object;
    bool isValid = true;

    template <class T>
    void operator()(const char* name, const T& value) {
        if constexpr (isA<T, std::optional>) {
            if (value) (*this)(name, *value);
        } else {
            isValid &= write(object[name], value);
        }
    }

    void lenient(const char* name, const auto& value) { (*this)(name, value); }
    void readOnly(const char*, const auto&) {}
};

template <std::integral T>
bool readInteger(const Input& input, T& value) {
    const auto take = [&](auto number) {
        value = static_cast<T>(number);
        return std::in_range<T>(number);
    };
    if (input.is_number_unsigned()) return take(input.get<std::uint64_t>());
    if (input.is_number_integer()) return take(input.get<std::int64_t>());
    if (!input.is_number_float()) return false;
    const auto number = input.get<double>();
    return std::trunc(number) == number && std::abs(number) < 0x1p63 &&
           take(static_cast<std::int64_t>(number));
}

template <class T>
bool read(const Input& input, T& value) {
    if constexpr (std::same_as<T, bool>) {
        if (input.is_boolean()) value = input.get<bool>();
        return input.is_boolean();
    } else if constexpr (std::integral<T>) {
        return readInteger(input, value);
    } else if constexpr (std::same_as<T, double>) {
        if (input.is_number()) value = input.get<double>();
        return input.is_number();
    } else if constexpr (std::same_as<T, WallTime>) {
        if (input.is_number()) value = WallTime(Seconds(input.get<double>()));
        return input.is_number();
    } else if constexpr (std::same_as<T, std::string>) {
        if (input.is_string()) value = input.get<std::string>();
        return input.is_string();
    } else if constexpr (TextEnum<T>) {
        std::string text;
        const auto found = read(input, text) ? fromRawValue<T>(text) : std::nullopt;
        if (found) value = *found;
        return found.has_value();
    } else if constexpr (isA<T, std::optional>) {
        return input.is_null() || read(input, value.emplace());
    } else if constexpr (isA<T, std::vector>) {
        return input.is_array() && std::all_of(input.begin(), input.end(), [&](const Input& item) {
                   return read(item, value.emplace_back());
               });
    } else if constexpr (isA<T, std::map>) {
        if (!input.is_object()) return false;
        for (const auto& member : input.items()) {
            if (!read(member.value(), value[member.key()])) return false;
        }
        return true;
    } else {
        if (!input.is_object()) return false;
        FieldReader reader{input};
        T::fields(value, reader);
        return reader.isValid;
    }
}

template <class T>
bool write(Output& output, const T& value) {
    if constexpr (std::integral<T> || std::same_as<T, std::string>) {
        output = value;
        return true;
    } else if constexpr (std::same_as<T, double>) {
        output = value;
        return std::isfinite(value);
    } else if constexpr (std::same_as<T, WallTime>) {
        return write(output, value.time_since_epoch().count());
    } else if constexpr (TextEnum<T>) {
        return write(output, std::string(rawValue(value)));
    } else if constexpr (isA<T, std::vector>) {
        output = Output::array();
        return std::all_of(value.begin(), value.end(),
                           [&](const auto& item) { return write(output.emplace_back(), item); });
    } else {
        output = Output::object();
        FieldWriter writer{output};
        if constexpr (isA<T, std::map>) {
            for (const auto& [name, member] : value) writer.isValid &= write(output[name], member);
        } else {
            T::fields(value, writer);
        }
        return writer.isValid;
    }
}

/// Text that is not JSON gives a value that no `read` accepts.
Input parse(std::string_view text);

/// Compact UTF-8.
std::string print(const Output& output);

template <class T>
std::optional<T> decode(std::string_view text) {
    T value{};
    if (!read(parse(text), value)) return std::nullopt;
    return value;
}

template <class T>
std::optional<std::string> encode(const T& value) {
    Output output;
    if (!write(output, value)) return std::nullopt;
    return print(output);
}

}  // namespace pavo::json
