// The statistics that a tablet sends each second, read and written again.

#include "shared/protocol/stats_event.h"

#include "fuzz/fuzzed_input.h"

using namespace pavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto event = PavoStatsEvent::decodeFromWire({data, size});
    if (!event) return 0;
    fuzz::require(PavoStatsEvent::decodeFromWire(event->encodeForWire()) == event,
                  "a statistics event survives writing");
    return 0;
}
