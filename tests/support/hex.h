#pragma once

#include <string>

#include "platform/bytes.h"

namespace pavo::test {

/// From pairs of hexadecimal digits, which spaces may group: "9C5B 08 06".
inline Bytes fromHex(std::string text) {
    std::erase(text, ' ');
    Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace pavo::test
