#pragma once

#include <optional>
#include <string>
#include <vector>

#define SECRET_API_SUBJECT_TO_CHANGE  // For the path of a session, without which it can't be
                                      // closed.
#include <libsecret/secret.h>

#include "platform/clock.h"
#include "platform/linux/glib_owners.h"

namespace pavo {

/// One exchange with the Secret Service, on one thread. It starts afresh, since libsecret's shared
/// proxy and session go stale when the service restarts. Every step blocks, and throws
/// `SecretStore::Failure`.
class KeyringVisit {
public:
    /// What lasts from one visit to the next.
    struct Client {
        /// Kept open: the service ends a client's prompts when it leaves the bus.
        glib::Owned<GDBusConnection> bus;
        glib::Owned<GCancellable> cancellable{g_cancellable_new()};
        /// Spent by a prompt, and earned again by a successful write.
        bool mayPrompt = true;
    };

    /// No change is begun after `deadline`, when the caller has been told that it failed.
    KeyringVisit(Client& client, Instant deadline);
    ~KeyringVisit();

    std::optional<std::string> lookup(const std::string& service, const std::string& account);
    void store(const std::string& service, const std::string& account, const std::string& value);
    void remove(const std::string& service, const std::optional<std::string>& account);

private:
    /// Newest first. None means that there are none, not that none can be seen.
    std::vector<glib::Owned<SecretItem>> unlockedItems(GHashTable* attributes);
    glib::Owned<SecretCollection> unlockedDefaultKeyring();
    [[noreturn]] void failAsLocked(GDBusProxy* itemOrKeyring);
    [[noreturn]] void failAsNotSetUp();
    void promptOnce(const char* method, GVariant* arguments);
    void send(const char* path, const char* interface, const char* method, GVariant* arguments);
    void requireTimeLeft() const;

    /// Calls a blocking function of GLib's kind, whose last arguments are a cancellable and an
    /// error.
    auto call(auto function, auto... arguments);

    Client& client_;
    const Instant deadline_;
    glib::PrivateContext context_;
    glib::Owned<SecretService> service_;
};

}  // namespace pavo
