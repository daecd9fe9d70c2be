// The ledger of pre-shared keys: loading it, changing it, and holding each hello against it.

#include <algorithm>

#include "host/controller/controller.h"

namespace pavo {
namespace {

/// Time for a refusal to reach the tablet before its link is closed.
constexpr auto refusalDelay = 300ms;

}  // namespace

using controller::logger;

/// Null when there is no ledger to be had, and then the status says why.
const PavoCredentialLedger* PavoMacController::loadCredentialLedger() {
    if (admission_.credentialLedgerCache) return &*admission_.credentialLedgerCache;

    auto [ledger, failure] = trustStore_.loadOrBootstrapLedger(identity_, main_.wallTime());
    if (!ledger) {
        auto status = "Cannot access secure pairing credentials: " + failure;
        if (std::exchange(admission_.lastLedgerFailure, failure) != failure)
            logger.error("{}", status);
        setStatus(std::move(status));
        return nullptr;
    }
    admission_.lastLedgerFailure.clear();

    // A renewed key that is not stored would be lost at the next start, with all who paired by it.
    try {
        auto renewed = *ledger;
        const auto trusted = trustedDeviceIds();
        if (trusted &&
            renewed.rotateBootstrapIfNeeded(*trusted, main_.wallTime(), /*force=*/false)) {
            trustStore_.saveLedger(renewed);
            ledger = std::move(renewed);
        }
    } catch (const std::runtime_error& error) {
        logger.error("Could not renew the pairing key: {}", error.what());
    }
    cacheCredentialLedger(std::move(ledger));
    return &*admission_.credentialLedgerCache;
}

void PavoMacController::cacheCredentialLedger(std::optional<PavoCredentialLedger> ledger) {
    state_.edit().transportCredential =
        ledger ? std::optional(ledger->bootstrap.credential) : std::nullopt;
    admission_.credentialLedgerCache = std::move(ledger);
}

/// The one way to change the ledger. A change counts only once it is stored; after a failure the
/// ledger is as it was, and the status says so.
bool PavoMacController::updateCredentialLedger(const LedgerChange& change) {
    const auto* current = loadCredentialLedger();
    if (current == nullptr) return false;

    auto changed = *current;
    try {
        change(changed, main_.wallTime());
        if (changed == *current) return true;
        trustStore_.saveLedger(changed);
    } catch (const std::runtime_error& error) {
        logger.error("Credential ledger update failed: {}", error.what());
        setStatus("Could not update pairing credentials");
        return false;
    }
    cacheCredentialLedger(std::move(changed));
    if (listening_.incomingListener) createOrUpdateListener();
    return true;
}

std::optional<std::set<std::string>> PavoMacController::trustedDeviceIds() {
    const auto devices = trustStore_.loadTrustedDevices();
    if (!devices) return std::nullopt;
    std::set<std::string> ids;
    for (const auto& [id, secret] : *devices) ids.insert(id);
    return ids;
}

/// Not knowing who is trusted, it cannot know that nobody needs the key any more.
void PavoMacController::retireBootstrap(PavoCredentialLedger& ledger, const std::string& deviceId,
                                        WallTime now) {
    if (const auto trusted = trustedDeviceIds())
        ledger.rotateBootstrapAfterFirstRotation(deviceId, *trusted, now);
}

/// A key counts only while the ledger takes it, as of now: since the handshake the user may have
/// removed the tablet or reset the host, or the key's time may have ended.
bool PavoMacController::isLinkKeyAccepted() const {
    const auto& ledger = admission_.credentialLedgerCache;
    if (!ledger) return true;
    const auto accepted = ledger->acceptedCredentials(main_.wallTime());
    return std::ranges::count(accepted, activeConnection()->keyIdentity(),
                              &PavoTLSCredential::identity) > 0;
}

void PavoMacController::refuseLinkKey() {
    logger.error("Security: refusing a link whose key is no longer accepted");
    linking_.refusalTask = refusePairing(PavoRotationAction::rejectExpired);
}

/// Gives `none` or `issue`, or nothing when the tablet is refused and has been told so.
std::optional<PavoRotationAction> PavoMacController::verifyHello(const PavoHello& hello,
                                                                 bool isNewPairing) {
    // A stale key must not earn a new one.
    if (!isLinkKeyAccepted()) {
        refuseLinkKey();
        return std::nullopt;
    }

    // The handshake knows which key was used; a tablet's word for it counts only if it agrees.
    const auto used = activeConnection()->keyIdentity();
    const bool isConfirmed = dialling_.outboundDial || hello.credentialIdentity == used;
    const auto presented = isConfirmed ? std::optional(used) : std::nullopt;

    auto action = PavoRotationAction::none;
    const bool isStored = updateCredentialLedger([&](PavoCredentialLedger& ledger, WallTime now) {
        if (ledger.markAuthenticated(hello.deviceId, presented, now))
            retireBootstrap(ledger, hello.deviceId, now);
        action = ledger.rotationAction(hello.deviceId, hello.supportsCredentialRotation(),
                                       isNewPairing, now);
    });

    if (action == PavoRotationAction::rejectDowngrade ||
        action == PavoRotationAction::rejectExpired) {
        linking_.refusalTask = refusePairing(action);
        return std::nullopt;
    }
    return isStored ? action : PavoRotationAction::none;
}

Task PavoMacController::refusePairing(PavoRotationAction action) {
    const std::string reason = action == PavoRotationAction::rejectDowngrade
                                   ? "This iPad's Pavoline app no longer supports secure key "
                                     "rotation. Scan the Mac QR code again."
                                   : "Pairing expired. Scan the Mac QR code again.";
    revokeAdmission();
    sendControlMessage(PavoAuthReject{reason});
    logger.error("Security: pairing refused for a device ({})", rawValue(action));
    setStatus(reason);

    co_await sleep(main_, refusalDelay);
    disconnectWithStatus(reason);
}

void PavoMacController::issueCredentialRotation(const std::string& deviceId) {
    std::optional<PavoRotatingCredential> issued;
    const bool isStored = updateCredentialLedger([&](PavoCredentialLedger& ledger, WallTime now) {
        issued = ledger.issueCredential(deviceId, now);
    });
    if (!isStored || !issued) return;
    sendControlMessage(makeCredentialRotate(identity_.current(), *issued));
    logger.notice("Issued rotated pairing credential (epoch {})", issued->epoch);
}

void PavoMacController::acknowledgeCredentialRotation(
    const std::string& deviceId, const PavoCredentialRotateAck& acknowledgement) {
    updateCredentialLedger([&](PavoCredentialLedger& ledger, WallTime now) {
        if (ledger.acknowledgeRotation(deviceId, acknowledgement.epoch, acknowledgement.identity,
                                       now)) {
            retireBootstrap(ledger, deviceId, now);
        }
    });
}

}  // namespace pavo
