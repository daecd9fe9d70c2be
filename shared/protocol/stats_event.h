#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes.h"

namespace pavo {

/// How the last second of a stream went, as either side saw it. Travels as JSON, the whole payload
/// of a stats packet.
struct PavoStatsEvent {
    std::int64_t fps = 0;
    double mbps = 0;
    std::string transport;  ///< A `PavoTransportType` raw value.
    std::optional<std::int64_t> rttMs;
    std::optional<bool> isCongested;
    std::optional<std::int64_t> droppedFrames;

    /// No bytes when `mbps` is not finite.
    Bytes encodeForWire() const;
    static std::optional<PavoStatsEvent> decodeFromWire(ByteView payload);

    static void fields(auto& self, auto& field) {
        field("fps", self.fps);
        field("mbps", self.mbps);
        field("transport", self.transport);
        field("rttMs", self.rttMs);
        field("isCongested", self.isCongested);
        field("droppedFrames", self.droppedFrames);
    }
    bool operator==(const PavoStatsEvent&) const = default;
};

}  // namespace pavo
