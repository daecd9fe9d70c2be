#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/credentials/rotating_credential.h"

namespace pavo {

/// The keys between one host and one tablet. A new key overlaps with the old one, so that a message
/// lost in the middle of a rotation locks nobody out. Expired keys stay, but are never listed.
struct PavoCredentialSlots {
    /// The key that the tablet is expected to use.
    PavoRotatingCredential current;
    /// The one before, for a short while.
    std::optional<PavoRotatingCredential> previous;
    /// Sent to the tablet, and neither acknowledged nor used yet.
    std::optional<PavoRotatingCredential> pending;

    // The host's side.

    /// Of current, previous and pending, in that order; one for each identity.
    std::vector<PavoTLSCredential> usableCredentials(WallTime now) const;
    bool hasNoUsableCredential(WallTime now) const { return usableCredentials(now).empty(); }
    bool hasUsablePending(WallTime now) const { return pending && pending->isUsable(now); }
    bool needsRotation(WallTime now) const;

    /// The pending key, made first unless a usable one waits. Throws `PavoTLSError`.
    PavoRotatingCredential issue(std::string_view baseIdentity, WallTime now);

    /// Promotes the pending key if it is the one named, and tells whether it was.
    bool acknowledge(std::int64_t epoch, std::string_view identity, WallTime now);
    void promotePending(WallTime now);

    /// Learns from the key that a connection used. True when that changed anything.
    bool markAuthenticated(std::string_view identity, WallTime now);

    // The tablet's side.

    /// Takes a key of a later epoch. The one named by `keepIdentity`, by default the current one,
    /// becomes the previous.
    bool install(const PavoRotatingCredential& credential,
                 const std::optional<std::string>& keepIdentity, WallTime now);

    /// Of current and previous, in that order.
    std::vector<PavoTLSCredential> presentableCredentials(WallTime now) const;

    bool operator==(const PavoCredentialSlots&) const = default;

    static void fields(auto& self, auto& field) {
        field("current", self.current);
        field("previous", self.previous);
        field("pending", self.pending);
    }
};

}  // namespace pavo
