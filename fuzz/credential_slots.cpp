// The keys between the host and one tablet, as a stored record, taken through both sides'
// operations. A rotation must keep to the epoch's range, and no usable list may hold an unusable
// key.

#include "shared/credentials/credential_slots.h"

#include "fuzz/fuzzed_input.h"
#include "shared/credentials/credential_ledger.h"
#include "shared/protocol/json_record.h"

using namespace pavo;

namespace {

void requireUsable(const std::vector<PavoTLSCredential>& credentials) {
    for (const auto& credential : credentials) {
        fuzz::require(credential.key().has_value(), "a usable list holds usable keys only");
    }
}

/// The slots as the host's ledger keeps them once it has loaded them, if it keeps the tablet.
std::optional<PavoCredentialSlots> asLoaded(PavoCredentialSlots slots, WallTime now) {
    // A sound key of the host's own, made once, so that the ledger renews nothing but the tablet's.
    static const PavoRotatingCredential bootstrap{.credential =
                                                      PavoTLSCredential::generate("host")};
    const std::string deviceId = "tablet";
    PavoCredentialLedger ledger{.bootstrap = bootstrap, .devices = {{deviceId, std::move(slots)}}};
    ledger.refuseDamagedKeys(now);
    const auto kept = ledger.devices.find(deviceId);
    if (kept == ledger.devices.end()) return std::nullopt;
    return kept->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzedInput input(data, size);
    const std::uint8_t choices = input.byte();
    const WallTime now{Seconds(1e9 + 1e6 * input.byte())};
    const auto base = std::string(input.part());
    auto slots = json::decode<PavoCredentialSlots>(asText(input.rest()));
    if (!slots) return 0;

    const auto text = json::encode(*slots);
    if (text)
        fuzz::require(json::decode<PavoCredentialSlots>(*text) == slots, "slots survive storing");

    slots = asLoaded(std::move(*slots), now);
    if (!slots) return 0;

    requireUsable(slots->usableCredentials(now));
    requireUsable(slots->presentableCredentials(now));
    slots->needsRotation(now);
    slots->markAuthenticated(slots->current.credential.identity, now);
    if (choices & 1 && PavoRotatingCredential::isUsableBaseIdentity(base)) {
        const auto issued = slots->issue(base, now);
        fuzz::require(issued.credential.key().has_value(), "an issued key is usable");
        if (choices & 2) slots->acknowledge(issued.epoch, issued.credential.identity, now);
        if (choices & 4) slots->install(issued, std::nullopt, now);
    }
    requireUsable(slots->usableCredentials(now));
    return 0;
}
