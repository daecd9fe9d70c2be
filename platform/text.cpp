#include "platform/text.h"

#include <array>

#include <fmt/format.h>
#include <utf8proc.h>

#include "platform/bytes.h"

namespace pavo {
namespace {

constexpr utf8proc_int32_t notUtf8 = -1;

/// Calls `visit` with each code point and its bytes; a stray byte comes alone, as `notUtf8`.
void forEachCodePoint(std::string_view text, const auto& visit) {
    while (!text.empty()) {
        utf8proc_int32_t codePoint = notUtf8;
        const auto length = utf8proc_iterate(asBytes(text).data(), std::ssize(text), &codePoint);
        const auto bytes = text.substr(0, length > 0 ? length : 1);
        visit(length > 0 ? codePoint : notUtf8, bytes);
        text.remove_prefix(bytes.size());
    }
}

std::string mapCodePoints(std::string_view text, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
    std::string result;
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view bytes) {
        std::array<utf8proc_uint8_t, 4> encoded{};
        result += codePoint == notUtf8 ? bytes
                                       : asText(ByteView(encoded).first(
                                             utf8proc_encode_char(map(codePoint), encoded.data())));
    });
    return result;
}

bool isWhiteSpace(utf8proc_int32_t codePoint) {
    if (codePoint == notUtf8) return false;
    const auto category = utf8proc_category(codePoint);
    return (codePoint >= '\t' && codePoint <= '\r') || category == UTF8PROC_CATEGORY_ZS ||
           category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    bool isValid = true;
    forEachCodePoint(text,
                     [&](utf8proc_int32_t codePoint, auto) { isValid &= codePoint != notUtf8; });
    return isValid;
}

std::string escapedControls(std::string_view text) {
    std::string escaped;
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view bytes) {
        const auto category =
            codePoint == notUtf8 ? UTF8PROC_CATEGORY_CN : utf8proc_category(codePoint);
        if (category == UTF8PROC_CATEGORY_CC) {
            escaped += fmt::format("\\x{:02x}", codePoint);
        } else if (category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_ZL ||
                   category == UTF8PROC_CATEGORY_ZP) {
            escaped += fmt::format("\\u{:04x}", codePoint);
        } else {
            escaped += bytes;
        }
    });
    return escaped;
}

std::string lowercased(std::string_view text) {
    return mapCodePoints(text, utf8proc_tolower);
}

std::string uppercased(std::string_view text) {
    return mapCodePoints(text, utf8proc_toupper);
}

std::string_view trimmed(std::string_view text) {
    std::string_view kept;
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view bytes) {
        if (isWhiteSpace(codePoint)) return;
        kept = {kept.empty() ? bytes.data() : kept.data(), bytes.data() + bytes.size()};
    });
    return kept;
}

std::string_view truncated(std::string_view text, std::size_t maxBytes) {
    const auto continuesCodePoint = [&](std::size_t at) { return (text[at] & 0xC0) == 0x80; };
    while (maxBytes > 0 && maxBytes < text.size() && continuesCodePoint(maxBytes)) --maxBytes;
    return text.substr(0, maxBytes);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const auto piece = text.substr(0, text.find(separator));
        if (!piece.empty()) pieces.push_back(piece);
        text.remove_prefix(piece.empty() ? 1 : piece.size());
    }
    return pieces;
}

std::u32string codePoints(std::string_view text) {
    std::u32string result;
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, auto) {
        if (codePoint != notUtf8) result += static_cast<char32_t>(codePoint);
    });
    return result;
}

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> result;
    utf8proc_int32_t previous = notUtf8;
    utf8proc_int32_t state = 0;
    forEachCodePoint(text, [&](utf8proc_int32_t codePoint, std::string_view bytes) {
        if (previous == notUtf8 || codePoint == notUtf8 ||
            utf8proc_grapheme_break_stateful(previous, codePoint, &state)) {
            result.push_back(bytes);
            state = 0;
        } else {
            result.back() = {result.back().data(), bytes.data() + bytes.size()};
        }
        previous = codePoint;
    });
    return result;
}

}  // namespace pavo
