#pragma once

#include <vector>

#include "platform/network.h"
#include "shared/connection/tls_credential.h"

namespace pavo {

struct PavoTLS {
    /// The keys for a listener or a dial, in the same order. Throws `PavoTLSError` when the list is
    /// empty, repeats an identity or holds any unusable credential.
    static std::vector<PreSharedKey> makeParameters(
        const std::vector<PavoTLSCredential>& credentials);
};

}  // namespace pavo
