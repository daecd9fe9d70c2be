#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/guarded.h"
#include "platform/secret_store.h"

namespace pavo {

/// The program's secrets in the user's keyring, one text per key. The keyring is slow, so what it
/// has answered once, "absent" included, is remembered. Thread-safe, but callers take turns at
/// writing one key.
class PavoKeychain {
public:
    using Failure = SecretStore::Failure;

    static constexpr auto service = "app.pavoline.secrets";

    explicit PavoKeychain(SecretStore& store) : store_(store) {}

    /// Nothing when the item is absent or not UTF-8. Throws `Failure` when it can't be read now, so
    /// this is the call to make before writing over anything.
    std::optional<std::string> lookup(const std::string& key);

    /// As `lookup`, but what can't be read now looks absent.
    std::optional<std::string> read(const std::string& key);

    /// Throws `Failure`, which leaves the stored value as it was.
    void write(const std::string& value, const std::string& key);

    /// Both are false when something may be left, as in a locked keyring.
    bool remove(const std::string& key);
    [[nodiscard]] bool deleteAll();

private:
    /// An entry without a value stands for an item that is known to be absent.
    using Cache = std::map<std::string, std::optional<std::string>>;

    bool isCached(const std::string& value, const std::string& key) const;
    bool erase(const std::optional<std::string>& key);

    SecretStore& store_;
    Guarded<Cache> cache_;
};

}  // namespace pavo
