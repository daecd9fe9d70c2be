/*
 * Makes keys, judges their validity, and carries them across the wire. The host calls generate and
 * then makeCredentialRotate; the tablet passes the message through validatedCredential before
 * using the key. Identities have the form base, full stop, random suffix, and both the derivation
 * check and the length limits depend on that form.
 */
#include "shared/credentials/rotating_credential.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "platform/random.h"

namespace pavo {
namespace {

constexpr std::size_t identitySuffixBytes = 8;
// The full stop and two digits for each of 8 bytes make 17, the number subtracted in
// maxBaseIdentityBytes. Changing the suffix length without that number stops the build here.
static_assert(PavoRotatingCredential::maxBaseIdentityBytes + 1 + 2 * identitySuffixBytes ==
              PavoTLSCredential::maxIdentityBytes);

std::string randomIdentitySuffix() {
    try {
        return fmt::format("{:02x}", fmt::join(secureRandomBytes(identitySuffixBytes), ""));
    } catch (const std::system_error& error) {
        // Rethrown as the error type that callers of generate are told to expect.
        throw PavoTLSError(PavoTLSError::Kind::randomGenerationFailed, error.code().value());
    }
}

}  // namespace

PavoRotatingCredential PavoRotatingCredential::generate(std::string_view baseIdentity,
                                                        std::int64_t epoch, WallTime now,
                                                        std::optional<Seconds> lifetime) {
    auto identity = fmt::format("{}.{}", baseIdentity, randomIdentitySuffix());
    return {.credential = PavoTLSCredential::generate(std::move(identity)),
            .epoch = epoch,
            .issuedAt = now,
            .expiresAt = lifetime ? now + *lifetime : PavoCredentialRotation::neverExpires};
}

bool PavoRotatingCredential::isDerivedIdentity(std::string_view identity, std::string_view base) {
    // The size test comes first, as it makes the index below valid. From the base "abc", "abc.1"
    // is derived, but "abcd.1" and "abc." are not.
    return identity.size() > base.size() + 1 && identity.starts_with(base) &&
           identity[base.size()] == '.';
}

bool PavoRotatingCredential::isUsableBaseIdentity(std::string_view identity) {
    return !identity.empty() && identity.size() <= maxBaseIdentityBytes &&
           identity.find('\0') == std::string_view::npos;
}

bool PavoRotatingCredential::isSound() const {
    // The greatest epoch is ruled out because epochAfter could not follow it.
    return credential.key() && epoch < std::numeric_limits<std::int64_t>::max();
}

std::int64_t PavoRotatingCredential::epochAfter(std::int64_t epoch) {
    if (epoch == std::numeric_limits<std::int64_t>::max()) {
        throw PavoTLSError(PavoTLSError::Kind::invalidCredential);
    }
    return epoch + 1;
}

bool PavoRotatingCredential::isUsable(WallTime now) const {
    // Compared as numbers: chrono's >= holds for a date that is not a number.
    const bool isIssued =
        (now + PavoCredentialRotation::clockSkewTolerance - issuedAt).count() >= 0;
    // neverExpires is the zero date, so it needs its own test; compared as a date it would look
    // long past. A key that expires exactly now is no longer usable.
    return isIssued && (expiresAt == PavoCredentialRotation::neverExpires || expiresAt > now);
}

PavoRotatingCredential PavoRotatingCredential::expiringBy(WallTime deadline) const {
    auto copy = *this;
    // The zero date is earlier than any present deadline, so without the first test a key that
    // never expires would keep doing so.
    if (expiresAt == PavoCredentialRotation::neverExpires || expiresAt > deadline) {
        copy.expiresAt = deadline;
    }
    return copy;
}

PavoCredentialRotate makeCredentialRotate(std::string installationId,
                                          const PavoRotatingCredential& credential) {
    return {.installationId = std::move(installationId),
            .epoch = credential.epoch,
            .identity = credential.credential.identity,
            .secret = credential.credential.secret,
            .issuedAt = credential.issuedAt,
            .expiresAt = credential.expiresAt};
}

std::optional<PavoRotatingCredential> validatedCredential(
    const PavoCredentialRotate& message, const std::set<std::string>& knownInstallationIds) {
    const PavoTLSCredential credential{message.identity, message.secret};
    const bool isSound =
        knownInstallationIds.contains(message.installationId) &&
        PavoRotatingCredential::isDerivedIdentity(message.identity, message.installationId) &&
        credential.key() && message.epoch > 0 &&
        message.expiresAt == PavoCredentialRotation::neverExpires;
    if (!isSound) return std::nullopt;
    // The expiry is left at its default, neverExpires, which the check above has just required.
    return PavoRotatingCredential{credential, message.epoch, message.issuedAt};
}

std::vector<PavoTLSCredential> uniqueByIdentity(std::vector<PavoTLSCredential> credentials) {
    std::set<std::string> seen;
    std::vector<PavoTLSCredential> unique;
    for (auto& credential : credentials) {
        // The set takes its own copy of the identity before the credential is moved away. A later
        // duplicate is dropped even if its secret differs.
        if (seen.insert(credential.identity).second) unique.push_back(std::move(credential));
    }
    return unique;
}

}  // namespace pavo
