// The keys between the host and one tablet, as a stored record, taken through both sides'
// operations. A rotation must keep to the epoch's range, and no usable list may hold an unusable
// key.

#include "shared/credentials/credential_slots.h"

#include "fuzz/fuzzed_input.h"
#include "shared/protocol/json_record.h"

using namespace pavo;

namespace {

void requireUsable(const std::vector<PavoTLSCredential>& credentials) {
    for (const auto& credential : credentials) {
        fuzz::require(credential.key().has_value(), "a usable list holds usable keys only");
    }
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

    // The host's ledger refuses unsound keys as it loads; these are the slots that it keeps.
    if (!slots->current.isSound()) return 0;
    if (slots->previous && !slots->previous->isSound()) slots->previous.reset();
    if (slots->pending && !slots->pending->isSound()) slots->pending.reset();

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
