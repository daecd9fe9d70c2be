#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace pavo {

/// The user's keyring: secrets filed by service and account. A call blocks for a few seconds at the
/// worst, never waits for the user, and throws `Failure` when the keyring can't serve it now.
/// Thread-safe.
class SecretStore {
public:
    /// `what` tells the user what to start or unlock.
    struct Failure : std::runtime_error {
        enum class Status {
            unreachable,
            /// No answer came in time, so a change may still take effect.
            unresponsive,
            locked,
            /// There is a keyring service, but no keyring to put a new secret in.
            notSetUp,
            refused,
        };

        explicit Failure(Status status, std::string detail = {});

        Status status;
        /// The keyring's own words, if any.
        std::string detail;
    };

    virtual ~SecretStore() = default;

    /// Nothing only when the item is known not to exist. The bytes need not be text.
    virtual std::optional<std::string> lookup(const std::string& service,
                                              const std::string& account) = 0;

    /// Creates the item, or replaces its value in one step.
    virtual void store(const std::string& service, const std::string& account,
                       const std::string& value) = 0;

    /// Without an account, removes every item of the service. Finding none is no failure.
    virtual void remove(const std::string& service, const std::optional<std::string>& account) = 0;
};

}  // namespace pavo
