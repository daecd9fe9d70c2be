/*
 * Turns credentials into the link's keys, all or nothing: one bad entry throws and the partial
 * list is discarded.
 */
#include "shared/connection/tls_parameters.h"

#include <algorithm>

namespace pavo {

std::vector<PreSharedKey> PavoTLS::makeParameters(
    const std::vector<PavoTLSCredential>& credentials) {
    if (credentials.empty()) throw PavoTLSError(PavoTLSError::Kind::invalidCredential);

    std::vector<PreSharedKey> keys;
    for (const PavoTLSCredential& credential : credentials) {
        auto secret = credential.key();
        // Compares identities only, so a second entry throws even if its secret is the same.
        const bool isRepeat =
            std::ranges::count(keys, credential.identity, &PreSharedKey::identity) > 0;
        if (!secret || isRepeat) throw PavoTLSError(PavoTLSError::Kind::invalidCredential);
        keys.push_back({credential.identity, std::move(*secret)});
    }
    return keys;
}

}  // namespace pavo
