#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/bytes.h"

namespace pavo {

struct PavoTLSError : std::runtime_error {
    enum class Kind { randomGenerationFailed, invalidCredential };

    explicit PavoTLSError(Kind kind, std::int32_t status = 0);

    Kind kind;
    std::int32_t status;  ///< The random source's, when that failed.
};

/// A pre-shared key, as it is stored and sent.
struct PavoTLSCredential {
    static constexpr std::size_t maxIdentityBytes = 256;
    static constexpr std::size_t keyBytes = 32;

    std::string identity;
    std::string secret;  ///< The key in Base64.

    /// A new random key. Throws `PavoTLSError`.
    static PavoTLSCredential generate(std::string identity);

    /// Nothing when the identity or the secret is unusable.
    std::optional<Bytes> key() const;

    static void fields(auto& self, auto& field) {
        field("identity", self.identity);
        field("secret", self.secret);
    }
    bool operator==(const PavoTLSCredential&) const = default;
};

}  // namespace pavo
