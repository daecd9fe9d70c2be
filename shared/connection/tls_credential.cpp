/*
 * Creates pre-shared keys from random bytes and decodes stored ones. Both directions apply the
 * same identity rule, so an identity that `key` would refuse is never given a new secret.
 */
#include "shared/connection/tls_credential.h"

#include <system_error>

#include <fmt/core.h>

#include "platform/random.h"
#include "shared/connection/base64.h"

namespace pavo {
namespace {

std::string descriptionOf(PavoTLSError::Kind kind, std::int32_t status) {
    if (kind == PavoTLSError::Kind::invalidCredential) return "The TLS credential is invalid";
    return fmt::format("The system could not generate a random key (status {})", status);
}

/// TLS libraries pass identities as C strings, where a zero byte would turn one into another.
bool isUsableIdentity(std::string_view identity) {
    // The limit counts bytes, not characters; exactly 256 still passes.
    return !identity.empty() && identity.size() <= PavoTLSCredential::maxIdentityBytes &&
           identity.find('\0') == std::string_view::npos;
}

}  // namespace

PavoTLSError::PavoTLSError(Kind kind, std::int32_t status)
    : std::runtime_error(descriptionOf(kind, status)), kind(kind), status(status) {}

PavoTLSCredential PavoTLSCredential::generate(std::string identity) {
    // Checked first, so no random bytes are drawn for a bad identity.
    if (!isUsableIdentity(identity)) throw PavoTLSError(PavoTLSError::Kind::invalidCredential);
    try {
        return {std::move(identity), encodeBase64(secureRandomBytes(keyBytes))};
    } catch (const std::system_error& error) {
        // Keeps the system's error code as the status.
        throw PavoTLSError(PavoTLSError::Kind::randomGenerationFailed, error.code().value());
    }
}

std::optional<Bytes> PavoTLSCredential::key() const {
    // The length is checked after decoding: valid Base64 that holds 16 bytes instead of 32 gives
    // nothing.
    auto key = decodeBase64(secret);
    if (!isUsableIdentity(identity) || !key || key->size() != keyBytes) return std::nullopt;
    return key;
}

}  // namespace pavo
