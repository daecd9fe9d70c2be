/*
 * Decides whether two records mean the same host, finds a host's USB address, and keeps track of
 * the running route probe by its token.
 */
#include "shared/tablet/route_policy.h"

#include <algorithm>

#include "platform/random.h"

namespace pavo {

bool PavoRoutePolicy::isSameHost(const PavoSavedHost& first, const PavoSavedHost& second) {
    if (first.hasSecurityIdentity() || second.hasSecurityIdentity()) {
        // If just one record has an identity they differ, even at the same address and port.
        return first.securityIdentity == second.securityIdentity;
    }
    return first.host == second.host && first.port == second.port;
}

std::optional<std::string> PavoRoutePolicy::usbRouteHost(const PavoSavedHost& target,
                                                         std::span<const PavoSavedHost> saved,
                                                         bool allowTargetFallback) {
    const auto match = std::ranges::find_if(
        saved, [&](const PavoSavedHost& record) { return isSameHost(target, record); });
    if (match == saved.end() && !allowTargetFallback) return std::nullopt;
    // The first match decides: if it has no USB address the result is empty, without trying later
    // records or the target.
    auto address = (match == saved.end() ? target : *match).effectiveUsbHost();
    if (address.empty()) return std::nullopt;
    return address;
}

std::optional<std::string> PavoRouteProbeState::begin() {
    if (running_) return std::nullopt;
    return running_ = makeUuid();
}

void PavoRouteProbeState::finish(const std::string& token) {
    // A probe that was invalidated may finish after a new one began; its old token must not end
    // the new one.
    if (isCurrent(token)) running_.reset();
}

}  // namespace pavo
