#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/network.h"
#include "shared/connection/tls_credential.h"

namespace pavo {

/// The keys to try on a tablet, one handshake each, and how far the trying has come.
class PavoDialPlan {
public:
    /// Keeps the first credential of each identity.
    explicit PavoDialPlan(std::vector<PavoTLSCredential> candidates);

    const std::vector<PavoTLSCredential>& candidates() const { return candidates_; }

    /// Identities, in the order in which they were tried.
    const std::vector<std::string>& attempted() const { return attempted_; }

    std::optional<PavoTLSCredential> nextCandidate() const;
    void markAttempted(const std::string& identity);

    bool operator==(const PavoDialPlan&) const = default;

private:
    bool wasAttempted(const std::string& identity) const;

    std::vector<PavoTLSCredential> candidates_;
    std::vector<std::string> attempted_;
};

/// Whether the handshake failed, which is when the next key is worth a try.
inline bool isTLSFailure(const LinkError& error) {
    return error.kind == LinkError::Kind::tls;
}

}  // namespace pavo
