#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "shared/connection/tls_credential.h"
#include "shared/protocol/handshake_messages.h"

namespace pavo {

/// The terms on which the host replaces its tablets' keys.
struct PavoCredentialRotation {
    /// In the hello of a tablet that takes part.
    static constexpr std::string_view capability = PavoHello::rotationCapability;

    /// The key in the QR code is replaced once it is older than this.
    static constexpr std::chrono::days bootstrapMaxAge{30};

    /// A tablet that connects with a key this old gets a new one.
    static constexpr std::chrono::hours rotationInterval{1};

    /// How far in the future a usable key may have been issued.
    static constexpr std::chrono::days clockSkewTolerance{1};

    /// How long a new tablet has to move from the QR code's key to one of its own.
    static constexpr std::chrono::days seedLifetime{7};

    /// How long a replaced key still works.
    static constexpr std::chrono::days previousGrace{1};

    static constexpr WallTime neverExpires{};
};

/// A pre-shared key with its place in a succession of keys and its time of validity.
struct PavoRotatingCredential {
    PavoTLSCredential credential;
    std::int64_t epoch = 0;
    WallTime issuedAt{};
    WallTime expiresAt = PavoCredentialRotation::neverExpires;

    /// The longest base whose derived identities are still usable ones.
    static constexpr std::size_t maxBaseIdentityBytes = PavoTLSCredential::maxIdentityBytes - 17;

    /// A new key whose identity is the base, a full stop and 16 random hexadecimal digits. Throws
    /// `PavoTLSError`.
    static PavoRotatingCredential generate(std::string_view baseIdentity, std::int64_t epoch,
                                           WallTime now,
                                           std::optional<Seconds> lifetime = std::nullopt);

    static bool isDerivedIdentity(std::string_view identity, std::string_view base);

    /// A base from which keys can be derived: not empty, not too long, and without a zero byte.
    static bool isUsableBaseIdentity(std::string_view identity);

    /// Its key is usable and its epoch can still be followed by another.
    bool isSound() const;

    /// The next epoch. Throws `PavoTLSError` after the last, which no sound key has reached.
    static std::int64_t epochAfter(std::int64_t epoch);

    bool isUsable(WallTime now) const;

    /// A copy that expires at `deadline`, unless it does so earlier anyway.
    PavoRotatingCredential expiringBy(WallTime deadline) const;

    bool operator==(const PavoRotatingCredential&) const = default;

    static void fields(auto& self, auto& field) {
        field("credential", self.credential);
        field("epoch", self.epoch);
        field("issuedAt", self.issuedAt);
        field("expiresAt", self.expiresAt);
    }
};

/// The message that hands `credential` to a tablet.
PavoCredentialRotate makeCredentialRotate(std::string installationId,
                                          const PavoRotatingCredential& credential);

/// The tablet's check of that message: nothing unless it is a sound key from a host that it knows.
std::optional<PavoRotatingCredential> validatedCredential(
    const PavoCredentialRotate& message, const std::set<std::string>& knownInstallationIds);

/// The first credential of each identity, in order.
std::vector<PavoTLSCredential> uniqueByIdentity(std::vector<PavoTLSCredential> credentials);

}  // namespace pavo
