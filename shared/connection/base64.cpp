#include "shared/connection/base64.h"

namespace pavo {
namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t groupLength = 4;

}  // namespace

std::string encodeBase64(ByteView bytes) {
    std::string text;
    unsigned bits = 0;
    int bitCount = 0;
    for (const std::uint8_t byte : bytes) {
        bits = bits << 8 | byte;
        for (bitCount += 8; bitCount >= 6; bitCount -= 6) {
            text += alphabet[bits >> (bitCount - 6) & 0x3F];
        }
    }
    if (bitCount > 0) text += alphabet[bits << (6 - bitCount) & 0x3F];
    while (text.size() % groupLength != 0) text += '=';
    return text;
}

std::optional<Bytes> decodeBase64(std::string_view text) {
    if (text.size() % groupLength != 0) return std::nullopt;
    text.remove_suffix(text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0);

    Bytes bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (const char letter : text) {
        const std::size_t value = alphabet.find(letter);
        if (value == std::string_view::npos) return std::nullopt;
        bits = bits << 6 | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount < 8) continue;
        bitCount -= 8;
        bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
    }
    // The bits that the padding leaves over are zero, or else two texts would give the same bytes.
    const bool hasStrayBits = (bits & ((1U << bitCount) - 1)) != 0;
    if (hasStrayBits) return std::nullopt;
    return bytes;
}

}  // namespace pavo
