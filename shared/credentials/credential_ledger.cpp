/*
 * Holds one bootstrap key and a set of key slots per device, and works out from them which keys to
 * accept, which to dial with and how to treat a device that says hello. A device enters through
 * `rotationAction`, which seeds it with an expiring copy of the bootstrap key; issuing,
 * acknowledging and authenticating then act on its slots. The bootstrap secret is renewed only
 * when no device leans on the old one. Time comes in as an argument and there is no lock, so an
 * owner that shares a ledger between threads must serialize the calls.
 */
#include "shared/credentials/credential_ledger.h"

#include <algorithm>
#include <limits>

namespace pavo {
namespace {

/// The usable keys that the tablet is known to have received.
std::vector<PavoTLSCredential> deliveredCredentials(const PavoCredentialSlots& slots,
                                                    WallTime now) {
    // A pending key may have been issued without ever arriving, so it is taken out by its
    // identity.
    auto credentials = slots.usableCredentials(now);
    std::erase_if(credentials, [&](const PavoTLSCredential& credential) {
        return slots.pending && credential.identity == slots.pending->credential.identity;
    });
    return credentials;
}

PavoRotationAction actionFor(const PavoCredentialSlots& slots, bool supportsRotation,
                             WallTime now) {
    // Tested before expiry: a device with slots that claims no rotation is a downgrade even when
    // all its keys have run out.
    if (!supportsRotation) return PavoRotationAction::rejectDowngrade;
    if (slots.hasNoUsableCredential(now)) return PavoRotationAction::rejectExpired;
    return slots.needsRotation(now) ? PavoRotationAction::issue : PavoRotationAction::none;
}

}  // namespace

PavoCredentialLedger PavoCredentialLedger::create(const std::string& bootstrapIdentity,
                                                  const std::optional<PavoTLSCredential>& existing,
                                                  WallTime now) {
    // An existing key is kept only if its identity matches and its secret decodes; otherwise a new
    // one is made. Either way its age counts from `now`.
    const bool isReusable =
        existing && existing->identity == bootstrapIdentity && existing->key().has_value();
    auto credential = isReusable ? *existing : PavoTLSCredential::generate(bootstrapIdentity);
    return {.bootstrap = {.credential = std::move(credential), .issuedAt = now}};
}

// Making the new bootstrap key is the step that can throw, so it comes before any device is
// touched.
int PavoCredentialLedger::refuseDamagedKeys(WallTime now) {
    const bool isBootstrapSound = bootstrap.isSound();
    if (!isBootstrapSound) {
        // Its epoch goes on while the next one is sound; nothing depends on one that isn't.
        const bool canGoOn = bootstrap.epoch < std::numeric_limits<std::int64_t>::max() - 1;
        // Epoch 7 becomes 8, while one too close to the integer's maximum restarts at 0. The new
        // key is complete before the assignment, so a throw leaves the old one.
        bootstrap = {.credential = PavoTLSCredential::generate(bootstrap.credential.identity),
                     .epoch = canGoOn ? bootstrap.epoch + 1 : 0,
                     .issuedAt = now};
    }
    int refused = isBootstrapSound ? 0 : 1;
    const auto refuse = [&](std::optional<PavoRotatingCredential>& key) {
        if (!key || key->isSound()) return;
        key.reset();
        ++refused;
    };
    for (auto& [deviceId, slots] : devices) {
        refuse(slots.previous);
        refuse(slots.pending);
    }
    // Erases a device whose current key is damaged, along with its other slots. This adds one per
    // device to what was counted above: a damaged pending key and a damaged current key make 2.
    refused += static_cast<int>(std::erase_if(
        devices, [](const auto& device) { return !device.second.current.isSound(); }));
    return refused;
}

// The order is stable because the bootstrap comes first and the map is sorted by device id. Seeded
// devices hold copies under the bootstrap's identity, and `makeParameters` throws on a repeated
// identity, hence the pass that makes them unique.
std::vector<PavoTLSCredential> PavoCredentialLedger::acceptedCredentials(WallTime now) const {
    std::vector<PavoTLSCredential> credentials;
    if (bootstrap.isUsable(now)) credentials.push_back(bootstrap.credential);
    for (const auto& [deviceId, slots] : devices) {
        std::ranges::move(slots.usableCredentials(now), std::back_inserter(credentials));
    }
    return uniqueByIdentity(std::move(credentials));
}

std::optional<WallTime> PavoCredentialLedger::nextAcceptanceChange(WallTime now) const {
    std::optional<WallTime> next;
    const auto consider = [&](WallTime moment) {
        // Only moments strictly after `now` count, so a caller that waits for the result and asks
        // again moves forward. At 100, with changes at 90, 120 and 130, the answer is 120.
        if (moment > now && (!next || moment < *next)) next = moment;
    };
    const auto considerKey = [&](const std::optional<PavoRotatingCredential>& key) {
        if (!key) return;
        // A key starts to count a little before its issue time, to allow for clocks that differ.
        // The marker for no expiry isn't a real moment and is skipped.
        consider(key->issuedAt - PavoCredentialRotation::clockSkewTolerance);
        if (key->expiresAt != PavoCredentialRotation::neverExpires) consider(key->expiresAt);
    };
    considerKey(bootstrap);
    for (const auto& [deviceId, slots] : devices) {
        considerKey(slots.current);
        considerKey(slots.previous);
        considerKey(slots.pending);
    }
    return next;
}

std::vector<PavoTLSCredential> PavoCredentialLedger::dialCredentials(
    const std::optional<std::string>& deviceId, WallTime now) const {
    std::vector<PavoTLSCredential> credentials;
    if (deviceId && devices.contains(*deviceId)) {
        const auto& slots = devices.at(*deviceId);
        credentials = deliveredCredentials(slots, now);
        // The pending key follows the delivered ones because the tablet may not have it yet.
        if (slots.hasUsablePending(now)) credentials.push_back(slots.pending->credential);
    } else {
        // With an unknown device, or no id at all, one key per known device keeps the list short.
        // A device with no delivered key adds nothing.
        for (const auto& [id, slots] : devices) {
            const auto delivered = deliveredCredentials(slots, now);
            if (!delivered.empty()) credentials.push_back(delivered.front());
        }
    }
    // The bootstrap key is the last resort in both cases.
    if (bootstrap.isUsable(now)) credentials.push_back(bootstrap.credential);
    return uniqueByIdentity(std::move(credentials));
}

PavoRotationAction PavoCredentialLedger::rotationAction(const std::string& deviceId,
                                                        bool supportsRotation, bool isNewPairing,
                                                        WallTime now) {
    // Old slots must go first, or a tablet paired anew could be rejected for a downgrade or for
    // expired keys.
    if (isNewPairing) forgetDevice(deviceId);
    if (const auto* slots = slotsOf(deviceId)) return actionFor(*slots, supportsRotation, now);
    if (!supportsRotation) {
        // `try_emplace` keeps the first time seen when the tablet comes back.
        legacyFirstSeen.try_emplace(deviceId, now);
        return PavoRotationAction::none;
    }
    legacyFirstSeen.erase(deviceId);
    // The seed, a bootstrap copy with a limited life, becomes the current key, so the device has
    // one to use until its own arrives. Later calls find these slots and go through `actionFor`.
    devices[deviceId] = {bootstrap.expiringBy(now + PavoCredentialRotation::seedLifetime)};
    return PavoRotationAction::issue;
}

std::optional<PavoRotatingCredential> PavoCredentialLedger::issueCredential(
    const std::string& deviceId, WallTime now) {
    auto* slots = slotsOf(deviceId);
    if (slots == nullptr) return std::nullopt;
    return slots->issue(bootstrap.credential.identity, now);
}

bool PavoCredentialLedger::acknowledgeRotation(const std::string& deviceId, std::int64_t epoch,
                                               const std::string& identity, WallTime now) {
    auto* slots = slotsOf(deviceId);
    return slots != nullptr && slots->acknowledge(epoch, identity, now);
}

bool PavoCredentialLedger::markAuthenticated(const std::string& deviceId,
                                             const std::optional<std::string>& identity,
                                             WallTime now) {
    auto* slots = slotsOf(deviceId);
    // A link that reports no identity changes nothing and gives false.
    return slots != nullptr && identity && slots->markAuthenticated(*identity, now);
}

bool PavoCredentialLedger::rotateBootstrapIfNeeded(const std::set<std::string>& trustedDeviceIds,
                                                   WallTime now, bool force) {
    // `force` skips only the age test; the check for dependent devices still applies. A key of
    // exactly the maximum age is not yet due.
    const bool isDue = force || now - bootstrap.issuedAt > PavoCredentialRotation::bootstrapMaxAge;
    if (!isDue || isBootstrapNeeded(trustedDeviceIds)) return false;
    // The identity stays and only the secret, epoch and issue time change. If generation throws,
    // the old key remains.
    bootstrap = {.credential = PavoTLSCredential::generate(bootstrap.credential.identity),
                 .epoch = PavoRotatingCredential::epochAfter(bootstrap.epoch),
                 .issuedAt = now};
    return true;
}

bool PavoCredentialLedger::rotateBootstrapAfterFirstRotation(
    const std::string& deviceId, const std::set<std::string>& trustedDeviceIds, WallTime now) {
    const auto* slots = slotsOf(deviceId);
    // Acts only while the device's current key has epoch 1; at 0 or 2 nothing happens. The renewal
    // is forced, but another device that still needs the bootstrap holds it back.
    return slots != nullptr && slots->current.epoch == 1 &&
           rotateBootstrapIfNeeded(trustedDeviceIds, now, /*force=*/true);
}

void PavoCredentialLedger::forgetDevice(const std::string& deviceId) {
    // The device's keys leave the accepted list with its slots; the bootstrap key is untouched.
    devices.erase(deviceId);
    legacyFirstSeen.erase(deviceId);
}

PavoCredentialSlots* PavoCredentialLedger::slotsOf(const std::string& deviceId) {
    const auto found = devices.find(deviceId);
    return found == devices.end() ? nullptr : &found->second;
}

bool PavoCredentialLedger::isBootstrapNeeded(const std::set<std::string>& trustedDeviceIds) const {
    const auto hasNoSlots = [&](const std::string& id) { return !devices.contains(id); };
    // A copy of a renewed bootstrap key has that key's epoch, so only its identity gives it away.
    const auto holdsCopy = [&](const auto& device) {
        const auto& current = device.second.current;
        return current.epoch == 0 || current.credential.identity == bootstrap.credential.identity;
    };
    // A trusted device without slots has only the bootstrap to come back with: for trusted `a` and
    // `b` with slots for `a` alone, this is true. The second test covers every device with slots,
    // trusted or not.
    return std::ranges::any_of(trustedDeviceIds, hasNoSlots) ||
           std::ranges::any_of(devices, holdsCopy);
}

}  // namespace pavo
