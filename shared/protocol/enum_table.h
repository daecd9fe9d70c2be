#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pavo {

/// An enumeration that is stored or sent as text. It says so with one table beside it, which has a
/// row for each case, in declaration order, holding the `rawValue` and any labels:
///
///     enum class Side { left, right };
///     struct SideRow { std::string_view rawValue, title; };
///     constexpr auto tableOf(Side) {
///         return std::to_array<SideRow>({{"left", "Left"}, {"right", "Right"}});
///     }
template <class E>
concept TextEnum = std::is_enum_v<E> && requires(E value) {
    tableOf(value)[0].rawValue;
};

template <TextEnum E>
inline constexpr auto enumTable = tableOf(E{});

/// The case's row, as in `describe(preset).title`.
template <TextEnum E>
constexpr const auto& describe(E value) {
    return enumTable<E>[static_cast<std::size_t>(value)];
}

template <TextEnum E>
constexpr std::string_view rawValue(E value) {
    return describe(value).rawValue;
}

template <TextEnum E>
constexpr auto allCases() {
    std::array<E, enumTable<E>.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}

/// Letter case counts.
template <TextEnum E>
constexpr std::optional<E> fromRawValue(std::string_view text) {
    for (const E value : allCases<E>()) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

/// The row of an enumeration that has no labels.
struct RawValueRow {
    std::string_view rawValue;
};

}  // namespace pavo
