#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shared/credentials/credential_slots.h"
#include "shared/protocol/enum_table.h"

namespace pavo {

/// What to do about a tablet that has said hello.
enum class PavoRotationAction {
    none,
    /// Send it a new key, or the pending one again.
    issue,
    /// It has rotated before, and now claims that it can't.
    rejectDowngrade,
    /// It has no usable key left.
    rejectExpired,
};

constexpr auto tableOf(PavoRotationAction) {
    return std::to_array<RawValueRow>(
        {{"none"}, {"issue"}, {"rejectDowngrade"}, {"rejectExpired"}});
}

/// Every pre-shared key that the host honours. A plain value: its owner stores it. Operations that
/// make a key throw `PavoTLSError`, and then change nothing.
struct PavoCredentialLedger {
    /// The key in the QR code. Its identity is the host's, and its epoch counts its renewals.
    PavoRotatingCredential bootstrap;
    /// By device id.
    std::map<std::string, PavoCredentialSlots> devices;
    /// When each tablet that can't rotate was first seen.
    std::map<std::string, WallTime> legacyFirstSeen;

    /// A ledger without tablets. `existing` becomes its bootstrap key if it has that identity.
    static PavoCredentialLedger create(const std::string& bootstrapIdentity,
                                       const std::optional<PavoTLSCredential>& existing,
                                       WallTime now);

    /// Drops what a damaged store may hold and no link could use, so that it costs only its own
    /// tablet: a damaged pending or previous key, a tablet whose current key is damaged (it pairs
    /// again), and an epoch that can't be followed. A damaged QR key is renewed. Gives how many
    /// keys went. Throws `PavoTLSError`, and then changes nothing.
    int refuseDamagedKeys(WallTime now);

    /// What the listener takes, in a stable order.
    std::vector<PavoTLSCredential> acceptedCredentials(WallTime now) const;

    /// When the accepted list next changes of itself, as a key's time ends or begins.
    std::optional<WallTime> nextAcceptanceChange(WallTime now) const;

    /// What to dial with, likeliest first. For an unknown tablet that is one key of each known one.
    std::vector<PavoTLSCredential> dialCredentials(const std::optional<std::string>& deviceId,
                                                   WallTime now) const;

    /// Also enters a tablet that is new, or paired anew.
    PavoRotationAction rotationAction(const std::string& deviceId, bool supportsRotation,
                                      bool isNewPairing, WallTime now);

    /// These three apply the operations of the device's slots, and do nothing when it has none.
    std::optional<PavoRotatingCredential> issueCredential(const std::string& deviceId,
                                                          WallTime now);
    bool acknowledgeRotation(const std::string& deviceId, std::int64_t epoch,
                             const std::string& identity, WallTime now);
    bool markAuthenticated(const std::string& deviceId, const std::optional<std::string>& identity,
                           WallTime now);

    /// Renews the bootstrap secret when it is old or `force` is set, but never while a tablet still
    /// depends on it. True when it did.
    bool rotateBootstrapIfNeeded(const std::set<std::string>& trustedDeviceIds, WallTime now,
                                 bool force);

    /// Retires the secret that the QR code showed once the device has its first key of its own.
    bool rotateBootstrapAfterFirstRotation(const std::string& deviceId,
                                           const std::set<std::string>& trustedDeviceIds,
                                           WallTime now);

    void forgetDevice(const std::string& deviceId);

    bool operator==(const PavoCredentialLedger&) const = default;

    static void fields(auto& self, auto& field) {
        field("bootstrap", self.bootstrap);
        field("devices", self.devices);
        field("legacyFirstSeen", self.legacyFirstSeen);
    }

private:
    PavoCredentialSlots* slotsOf(const std::string& deviceId);
    bool isBootstrapNeeded(const std::set<std::string>& trustedDeviceIds) const;
};

}  // namespace pavo
