/*
 * Walks a list of keys in order, passing over identities already tried. Asking for the next
 * candidate doesn't use it up: the same one comes back until markAttempted is told its identity,
 * and nothing once all are tried.
 */
#include "shared/credentials/dial_plan.h"

#include <algorithm>

#include "shared/credentials/rotating_credential.h"

namespace pavo {

PavoDialPlan::PavoDialPlan(std::vector<PavoTLSCredential> candidates)
    : candidates_(uniqueByIdentity(std::move(candidates))) {}

std::optional<PavoTLSCredential> PavoDialPlan::nextCandidate() const {
    for (const auto& candidate : candidates_) {
        if (!wasAttempted(candidate.identity)) return candidate;
    }
    return std::nullopt;
}

void PavoDialPlan::markAttempted(const std::string& identity) {
    if (!wasAttempted(identity)) attempted_.push_back(identity);
}

bool PavoDialPlan::wasAttempted(const std::string& identity) const {
    return std::ranges::find(attempted_, identity) != attempted_.end();
}

}  // namespace pavo
