/*
 * Tries the trust rules in a fixed order and reports the first that matches. Token rules come
 * first and hold on any link; the rest need USB. Without a match the tablet is untrusted.
 */
#include "shared/credentials/pairing_policy.h"

#include <cmath>

namespace pavo {
namespace {

using Inputs = PavoPairingPolicy::Inputs;
using Reason = PavoPairingPolicy::Reason;

/// Takes as long wherever the two differ, so that a peer can't time its way to a token. Their
/// length is no secret.
bool equalInConstantTime(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    volatile int difference = 0;  // Keeps the compiler from leaving the loop early.
    // Differing bits are gathered and stay set, so the loop runs to the end wherever the first
    // difference lies.
    for (std::size_t i = 0; i < left.size(); ++i) difference = difference | (left[i] ^ right[i]);
    return difference == 0;
}

bool presents(const Inputs& inputs, std::string_view token) {
    // An empty expected token matches nothing, or else a hello with an empty token would satisfy
    // it.
    return !token.empty() && inputs.helloToken && equalInConstantTime(*inputs.helloToken, token);
}

bool presentsFreshQRToken(const Inputs& inputs) {
    if (!inputs.activeQRToken || !inputs.qrIssuedAt) return false;
    const Seconds age = inputs.now - *inputs.qrIssuedAt;
    // A code issued after now is refused, without the tolerance that the payload's own check
    // allows.
    return std::isfinite(age.count()) && age >= 0s && age <= PavoPairingPolicy::qrTokenLifetime &&
           presents(inputs, *inputs.activeQRToken);
}

std::optional<Reason> firstMatchingRule(const Inputs& inputs) {
    const auto stored = inputs.trustedTokens.find(inputs.deviceId);
    const bool isKnown = stored != inputs.trustedTokens.end();

    if (presentsFreshQRToken(inputs)) return Reason::qrToken;
    if (isKnown && presents(inputs, stored->second)) return Reason::storedToken;
    if (inputs.transportType != PavoTransportType::usb) return std::nullopt;
    // Over USB a known id is enough, even if its token was missing or different.
    if (isKnown) return Reason::trustedUsbDevice;
    // All three flags are needed; otherwise the decision falls to autoTrustUSB.
    if (inputs.isHeadless && inputs.autoApproveHeadless && inputs.isOutboundConnection) {
        return Reason::headlessUsb;
    }
    if (inputs.autoTrustUSB) return Reason::directUsb;
    return std::nullopt;
}

}  // namespace

PavoPairingPolicy::Decision PavoPairingPolicy::evaluate(const Inputs& inputs) {
    const auto reason = firstMatchingRule(inputs);
    return reason ? Decision{.isTrusted = true, .reason = reason} : Decision::untrusted();
}

}  // namespace pavo
