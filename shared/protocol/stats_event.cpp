#include "shared/protocol/stats_event.h"

#include "shared/protocol/json_record.h"

namespace pavo {

Bytes PavoStatsEvent::encodeForWire() const {
    return toBytes(json::encode(*this).value_or(""));
}

std::optional<PavoStatsEvent> PavoStatsEvent::decodeFromWire(ByteView payload) {
    return json::decode<PavoStatsEvent>(asText(payload));
}

}  // namespace pavo
