// The text of a pairing QR code, read and written again.

#include "shared/credentials/pairing_payload.h"

#include "fuzz/fuzzed_input.h"

using namespace pavo;

// Input that does not parse is a normal end, not a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto payload = PavoPairingPayload::fromJSONString(asText({data, size}));
    if (!payload) return 0;
    payload->isExpired(WallTime{});
    const auto text = payload->jsonString();
    fuzz::require(text.has_value(), "a payload that was read can be written");
    // Both sides are optionals, so a text that no longer parses fails here just as one with
    // changed values does.
    fuzz::require(PavoPairingPayload::fromJSONString(*text) == payload,
                  "a payload survives writing");
    return 0;
}
