/*
 * Moves the keys of one host and one tablet through three slots. On the host, issue fills pending,
 * and acknowledge or markAuthenticated promotes it to current, while the old current may stay on
 * as previous. On the tablet, install puts a received key straight into current. Expiry is judged
 * against the time passed to each call, and nothing here locks.
 */
#include "shared/credentials/credential_slots.h"

#include <algorithm>
#include <utility>

namespace pavo {
namespace {

// The grace can shorten a key's life but not lengthen it: a key that never expires now ends a day
// from now, while one with two hours left keeps those two hours.
PavoRotatingCredential retired(const PavoRotatingCredential& credential, WallTime now) {
    return credential.expiringBy(now + PavoCredentialRotation::previousGrace);
}

}  // namespace

std::vector<PavoTLSCredential> PavoCredentialSlots::usableCredentials(WallTime now) const {
    auto credentials = presentableCredentials(now);
    if (hasUsablePending(now)) credentials.push_back(pending->credential);
    // The first entry of an identity wins, so current takes precedence over previous, and both
    // over pending.
    return uniqueByIdentity(std::move(credentials));
}

// A waiting key counts even when current is fresh, so one whose message was lost is offered again,
// and issue then returns that same key.
bool PavoCredentialSlots::needsRotation(WallTime now) const {
    return hasUsablePending(now) ||
           now - current.issuedAt >= PavoCredentialRotation::rotationInterval;
}

PavoRotatingCredential PavoCredentialSlots::issue(std::string_view baseIdentity, WallTime now) {
    if (!hasUsablePending(now)) {
        // An expired pending key still uses up its epoch. With current at 4 and a dead pending at
        // 5 the next is 6, because a tablet that did install 5 refuses another 5.
        const auto lastEpoch = std::max(current.epoch, pending ? pending->epoch : 0);
        const auto epoch = PavoRotatingCredential::epochAfter(lastEpoch);
        pending = PavoRotatingCredential::generate(baseIdentity, epoch, now);
    }
    return *pending;
}

bool PavoCredentialSlots::acknowledge(std::int64_t epoch, std::string_view identity, WallTime now) {
    if (!hasUsablePending(now)) return false;
    // Both must match, so a late answer about a replaced key promotes nothing.
    if (pending->epoch != epoch || pending->credential.identity != identity) return false;
    promotePending(now);
    return true;
}

void PavoCredentialSlots::promotePending(WallTime now) {
    if (!pending) return;
    // A copy of the QR code's key gets no grace. Once that key has been renewed its copies carry
    // its epoch, so only their identity, the base of every issued one, gives them away.
    const bool isCodeKey =
        current.epoch == 0 || PavoRotatingCredential::isDerivedIdentity(
                                  pending->credential.identity, current.credential.identity);
    // Must come before current is overwritten. A current of "abc" followed by "abc.12" leaves no
    // previous, while "abc.11" followed by "abc.12" does.
    previous = isCodeKey ? std::nullopt : std::optional(retired(current, now));
    current = *std::exchange(pending, std::nullopt);
}

bool PavoCredentialSlots::markAuthenticated(std::string_view identity, WallTime now) {
    // The tablet may have switched before its acknowledgement arrived.
    if (pending && acknowledge(pending->epoch, identity, now)) return true;
    // A connection on current shows that the tablet has it, which ends the old key's grace early.
    // A connection on previous changes nothing.
    if (identity != current.credential.identity || !previous) return false;
    previous.reset();
    return true;
}

bool PavoCredentialSlots::install(const PavoRotatingCredential& credential,
                                  const std::optional<std::string>& keepIdentity, WallTime now) {
    // An equal epoch is refused too, so a repeated message has no effect.
    if (credential.epoch <= current.epoch) return false;
    if (!keepIdentity || keepIdentity == current.credential.identity) {
        previous = retired(current, now);
    } else if (previous && keepIdentity == previous->credential.identity) {
        // Here the replaced current is dropped, not kept. Retiring previous a second time doesn't
        // extend its first deadline.
        previous = retired(*previous, now);
    } else {
        previous.reset();
    }
    current = credential;
    pending.reset();
    return true;
}

std::vector<PavoTLSCredential> PavoCredentialSlots::presentableCredentials(WallTime now) const {
    std::vector<PavoTLSCredential> credentials;
    if (current.isUsable(now)) credentials.push_back(current.credential);
    if (previous && previous->isUsable(now)) credentials.push_back(previous->credential);
    return credentials;
}

}  // namespace pavo
