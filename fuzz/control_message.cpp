// The control messages of a link, read and written again.

#include "shared/protocol/control_message.h"

#include "fuzz/fuzzed_input.h"

using namespace pavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string failure;
    const auto message = decodeJSON({data, size}, &failure);
    if (!message) {
        fuzz::require(!failure.empty(), "a refusal says why");
        return 0;
    }
    const auto written = encodeJSON(*message);
    // Checked first, because the next line dereferences `written`.
    fuzz::require(written.has_value(), "a message that was read can be written");
    // Compares messages and not their text, so input with other spacing than `encodeJSON` writes
    // still passes. A failed second reading is empty and so unequal.
    fuzz::require(decodeJSON(*written) == message, "a message survives writing");
    return 0;
}
