#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavo {

bool isValidUtf8(std::string_view text);

/// Changes the case of every letter, beyond ASCII too. Bytes that are not UTF-8 stay as they are.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

/// Without the white space and line breaks at either end.
std::string_view trimmed(std::string_view text);

/// At most the first `maxBytes`, and never part of a code point.
std::string_view truncated(std::string_view text, std::size_t maxBytes);

/// The pieces between the separators, less the empty ones.
std::vector<std::string_view> split(std::string_view text, char separator);

/// A decimal number that fits `T`, with at most a sign before it and nothing after it.
template <std::integral T>
std::optional<T> parseInteger(std::string_view text) {
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

/// With each control character written out as "\x1b", and each invisible one that formats text, a
/// bidirectional control among them, as "\u202e". Bytes that are not UTF-8 stay as they are.
std::string escapedControls(std::string_view text);

/// Leaves out bytes that are not UTF-8.
std::u32string codePoints(std::string_view text);

/// Cuts the text into what a reader takes for single characters (extended grapheme clusters).
std::vector<std::string_view> characters(std::string_view text);

}  // namespace pavo
