#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "platform/host_name.h"
#include "shared/credentials/keychain.h"
#include "shared/settings/settings_store.h"

namespace pavo {

/// This installation's lasting identifier, which lives in the keyring with a copy in the
/// preferences, and its name. Thread-safe.
///
/// The keyring has the last word. Until it has answered, the identifier is provisional: the copy,
/// or else a new one. It is never written over what the keyring holds, and every call asks again.
class DeviceIdentity {
public:
    DeviceIdentity(PavoKeychain& keychain, Preferences& preferences, const HostName& hostName)
        : keychain_(keychain), settings_(preferences), hostName_(hostName) {}

    /// Never empty. May be provisional.
    std::string current();

    /// The identifier to tie keys to. Throws `PavoKeychain::Failure` while it is provisional; once
    /// it has been given, only `renew` changes it.
    std::string confirmed();

    /// Replaces the identifier with a new one in both stores, for a factory reset. False when the
    /// keyring didn't take it; the identifier is then worked out afresh from what the stores hold.
    [[nodiscard]] bool renew();

    /// "Mac" when the computer has no name.
    std::string deviceName() const { return hostName_.read().value_or("Mac"); }

private:
    std::string resolve();
    std::string restore(const std::string& identifier);
    std::string create();
    std::string provisional(const PavoKeychain::Failure& cause);
    std::optional<std::string> savedCopy() const;
    void saveCopy(const std::string& identifier);

    PavoKeychain& keychain_;
    PavoSettingsStore settings_;
    const HostName& hostName_;

    std::mutex mutex_;
    std::optional<std::string> confirmed_;
    bool isCopyMadeUp_ = false;
};

}  // namespace pavo
