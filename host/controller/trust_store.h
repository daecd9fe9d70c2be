#pragma once

#include <optional>
#include <string>

#include "host/controller/host_settings.h"
#include "shared/credentials/credential_ledger.h"
#include "shared/credentials/device_identity.h"
#include "shared/credentials/keychain.h"

namespace pavo {

/// The trusted tablets and the credential ledger, in the keyring. Damaged items read as absent, but
/// a keyring that can't be read now is never taken for an empty one: the operation fails and writes
/// nothing. Main thread only.
class PavoTrustStore {
public:
    /// The ledger, or else why there is none, in words for the user.
    struct LedgerOutcome {
        std::optional<PavoCredentialLedger> ledger;
        std::string failure;
    };

    PavoTrustStore(PavoKeychain& keychain, Preferences& preferences)
        : keychain_(keychain), settings_(preferences) {}

    /// Each trusted device's secret by its id. Nothing when the keyring can't be read now.
    std::optional<TextMap> loadTrustedDevices();

    /// True when the stored map holds that pair.
    [[nodiscard]] bool trustDevice(const std::string& deviceId, const std::string& secret);

    /// True when the stored map no longer holds the id.
    [[nodiscard]] bool untrustDevice(const std::string& deviceId);

    /// Throws a `std::runtime_error`, as a rule `PavoKeychain::Failure`.
    void saveLedger(const PavoCredentialLedger& ledger);

    /// The stored ledger if it is this host's, or else a new one, stored in its place. Fails while
    /// the identity is provisional, since the stored ledger would then seem to be another host's.
    LedgerOutcome loadOrBootstrapLedger(DeviceIdentity& identity, WallTime now);

private:
    bool saveTrustedDevices(const TextMap& devices);

    PavoKeychain& keychain_;
    PavoMacSettings settings_;
};

}  // namespace pavo
