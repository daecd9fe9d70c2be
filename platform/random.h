#pragma once

#include <cstddef>
#include <string>

#include "platform/bytes.h"

namespace pavo {

/// Bytes fit for keys. Throws `std::system_error` when the system has none to give.
Bytes secureRandomBytes(std::size_t count);

/// A new random UUID in its usual upper-case text form, unguessable enough to serve as a token.
std::string makeUuid();

}  // namespace pavo
