#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

#include "platform/bytes.h"

namespace pavo {

/// Integers, floating-point numbers and enumerations travel as their bit pattern, high byte first.
template <class T>
concept WireValue = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <WireValue T>
void appendBigEndian(Bytes& bytes, T value) {
    auto pattern = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::little) std::ranges::reverse(pattern);
    for (const std::uint8_t byte : pattern) bytes.push_back(byte);
}

/// The values one after another, each as wide as its type.
template <WireValue... Values>
Bytes bigEndian(Values... values) {
    Bytes bytes;
    bytes.reserve((sizeof(Values) + ...));
    (appendBigEndian(bytes, values), ...);
    return bytes;
}

/// Reads values off the front of bytes whose length the caller has checked.
class BigEndianReader {
public:
    explicit BigEndianReader(ByteView bytes) : rest_(bytes) {}

    template <WireValue T>
    T read() {
        std::array<std::uint8_t, sizeof(T)> pattern{};
        std::ranges::copy(rest_.first(sizeof(T)), pattern.begin());
        rest_ = rest_.subspan(sizeof(T));
        if constexpr (std::endian::native == std::endian::little) std::ranges::reverse(pattern);
        return std::bit_cast<T>(pattern);
    }

private:
    ByteView rest_;
};

}  // namespace pavo
