// The credential ledger as the keyring holds it. Once loaded, no key that the TLS parameters would
// refuse may reach the listener's list or a dial plan, every operation must keep to the numbers'
// ranges, and the ledger must survive storing.

#include "shared/credentials/credential_ledger.h"

#include "fuzz/fuzzed_input.h"
#include "shared/connection/tls_parameters.h"
#include "shared/protocol/json_record.h"

using namespace pavo;

namespace {

void requireUsable(const std::vector<PavoTLSCredential>& credentials, std::string_view list) {
    if (credentials.empty()) return;
    try {
        PavoTLS::makeParameters(credentials);
    } catch (const PavoTLSError&) {
        fuzz::fail(list);
    }
}

void requireUsableLists(const PavoCredentialLedger& ledger, WallTime now) {
    requireUsable(ledger.acceptedCredentials(now), "the listener takes every accepted key");
    requireUsable(ledger.dialCredentials(std::nullopt, now), "a dial can use every key");
    for (const auto& [deviceId, slots] : ledger.devices) {
        requireUsable(ledger.dialCredentials(deviceId, now), "a tablet's dial can use every key");
    }
}

/// Walks each tablet through a hello, a rotation and its acknowledgement, and renews the QR key.
void exercise(PavoCredentialLedger& ledger, WallTime now, std::uint8_t choices) {
    std::set<std::string> trusted;
    for (const auto& [deviceId, slots] : ledger.devices) trusted.insert(deviceId);
    for (const auto& deviceId : trusted) {
        ledger.nextAcceptanceChange(now);
        ledger.markAuthenticated(deviceId, ledger.devices.at(deviceId).current.credential.identity,
                                 now);
        const auto action = ledger.rotationAction(deviceId, choices & 1, choices & 2, now);
        if (action != PavoRotationAction::issue) continue;
        if (const auto issued = ledger.issueCredential(deviceId, now)) {
            ledger.acknowledgeRotation(deviceId, issued->epoch, issued->credential.identity, now);
            ledger.rotateBootstrapAfterFirstRotation(deviceId, trusted, now);
        }
    }
    ledger.rotateBootstrapIfNeeded(choices & 4 ? trusted : std::set<std::string>{}, now,
                                   choices & 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzedInput input(data, size);
    const std::uint8_t choices = input.byte();
    const WallTime now{Seconds(1e9 + 1e6 * input.byte())};
    auto ledger = json::decode<PavoCredentialLedger>(asText(input.rest()));
    if (!ledger) return 0;

    const auto text = json::encode(*ledger);
    if (text)
        fuzz::require(json::decode<PavoCredentialLedger>(*text) == ledger,
                      "a ledger survives storing");

    // The host loads only a ledger whose QR key bears its own identity, which can carry keys.
    if (!PavoRotatingCredential::isUsableBaseIdentity(ledger->bootstrap.credential.identity))
        return 0;
    ledger->refuseDamagedKeys(now);
    fuzz::require(ledger->refuseDamagedKeys(now) == 0, "what is left after refusing is sound");
    requireUsableLists(*ledger, now);
    // An epoch one short of the last is sound, and a second rotation must fail as an error.
    for (int round = 0; round < 2; ++round) {
        try {
            exercise(*ledger, now, choices);
        } catch (const PavoTLSError&) {
        }
        requireUsableLists(*ledger, now);
    }
    return 0;
}
