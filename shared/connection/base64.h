#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace pavo {

/// The standard alphabet, padded, on one line.
std::string encodeBase64(ByteView bytes);

/// Strict: white space or missing padding gives nothing.
std::optional<Bytes> decodeBase64(std::string_view text);

}  // namespace pavo
