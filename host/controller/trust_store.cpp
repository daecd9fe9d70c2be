/*
 * Stores the secrets of trusted devices as one map, and the credential ledger as a second item
 * with a copy of its transport credential in a third. A change to the map loads it whole, edits it
 * and saves it whole, and stops before writing if the load failed. The two ledger items are
 * written together by saveLedger, which undoes the first when the second fails. Keychain failures
 * come back as an empty optional or false for the map, and as text from loadOrBootstrapLedger,
 * while saveLedger lets them through.
 */
#include "host/controller/trust_store.h"

#include "platform/log.h"
#include "shared/credentials/credential_storage.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoTrustStore"};

constexpr auto trustedAccount = "mac.trusted";
constexpr auto ledgerAccount = "mac.ledger";
constexpr auto transportAccount = "mac.transport";

// The callbacks refer to the keychain, so the result must not outlive it. Note that the keychain's
// write takes the text first and the key second.
PavoCredentialStorage storageIn(PavoKeychain& keychain) {
    return {
        .read = [&](const std::string& key) { return keychain.lookup(key); },
        .write = [&](const std::string& key,
                     const std::string& text) { keychain.write(text, key); },
    };
}

}  // namespace

std::optional<TextMap> PavoTrustStore::loadTrustedDevices() {
    try {
        if (auto devices = storageIn(keychain_).load<TextMap>(trustedAccount)) return devices;
    } catch (const PavoKeychain::Failure&) {
        // Kept apart from the empty map below: if trustDevice took a failed read for an empty map,
        // it would overwrite all other devices with its single entry.
        return std::nullopt;
    }
    settings_.removeLegacyTrustedDevices();
    return TextMap{};
}

bool PavoTrustStore::trustDevice(const std::string& deviceId, const std::string& secret) {
    auto devices = loadTrustedDevices();
    if (!devices) return false;
    // The same pair again spares a write; a new secret for a known id replaces the old one.
    if (devices->contains(deviceId) && devices->at(deviceId) == secret) return true;
    devices->insert_or_assign(deviceId, secret);
    return saveTrustedDevices(*devices);
}

bool PavoTrustStore::untrustDevice(const std::string& deviceId) {
    auto devices = loadTrustedDevices();
    if (!devices) return false;
    // Erasing nothing is already success and writes nothing. Otherwise the result is that of the
    // save.
    return devices->erase(deviceId) == 0 || saveTrustedDevices(*devices);
}

void PavoTrustStore::saveLedger(const PavoCredentialLedger& ledger) {
    const auto storage = storageIn(keychain_);
    // Read before the first write, so that a failing lookup leaves both items as they were.
    const auto before = keychain_.lookup(ledgerAccount);
    storage.save(ledger, ledgerAccount);
    try {
        storage.save(ledger.bootstrap.credential, transportAccount);
    } catch (const std::runtime_error&) {
        // Both or neither: the next start would otherwise adopt a ledger that this run gave up.
        if (before) {
            keychain_.write(*before, ledgerAccount);
        } else {
            keychain_.remove(ledgerAccount);
        }
        throw;
    }
}

PavoTrustStore::LedgerOutcome PavoTrustStore::loadOrBootstrapLedger(DeviceIdentity& identity,
                                                                    WallTime now) {
    try {
        // Asked for first, so that a failure here comes before the stored ledger is read or
        // replaced.
        const auto deviceId = identity.confirmed();
        const auto storage = storageIn(keychain_);
        auto ledger = storage.load<PavoCredentialLedger>(ledgerAccount);
        if (!ledger || ledger->bootstrap.credential.identity != deviceId) {
            // A replacement ledger is offered the separately stored transport credential, if there
            // is one.
            const auto transport = storage.load<PavoTLSCredential>(transportAccount);
            ledger = PavoCredentialLedger::create(deviceId, transport, now);
            saveLedger(*ledger);
        } else if (const int refused = ledger->refuseDamagedKeys(now)) {
            logger.error("Security: dropped {} damaged pairing keys from the ledger", refused);
            saveLedger(*ledger);
        }
        return {.ledger = std::move(ledger)};
    } catch (const std::runtime_error& error) {
        // A failed save ends here too, so a new or repaired ledger is handed out only once it has
        // been stored.
        return {.failure = error.what()};
    }
}

bool PavoTrustStore::saveTrustedDevices(const TextMap& devices) {
    try {
        storageIn(keychain_).save(devices, trustedAccount);
        return true;
    } catch (const PavoKeychain::Failure&) {
        return false;
    }
}

}  // namespace pavo
