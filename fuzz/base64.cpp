// Base64: a text that decodes is the one spelling of its bytes, and any bytes survive the trip.

#include "shared/connection/base64.h"

#include "fuzz/fuzzed_input.h"

using namespace pavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText({data, size});
    if (const auto bytes = decodeBase64(text)) {
        fuzz::require(encodeBase64(*bytes) == text, "a decoded text is the encoding of its bytes");
    }
    const Bytes bytes(data, data + size);
    fuzz::require(decodeBase64(encodeBase64(bytes)) == bytes, "bytes survive encoding");
    return 0;
}
