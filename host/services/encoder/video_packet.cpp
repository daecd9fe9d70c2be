/*
 * Builds the packet for one compressed frame: the frame's units are gathered as views, joined into
 * one payload with a length before each, and wrapped with type, flags and timestamp. The bytes are
 * copied just once, in the join.
 */
#include "host/services/encoder/video_packet.h"

#include "shared/protocol/big_endian.h"

namespace pavo {
namespace {

using UnitLength = std::uint32_t;

std::vector<ByteView> unitsOf(const CompressedFrame& frame) {
    auto units = frame.isKeyframe ? frame.parameterSets : std::vector<ByteView>();
    units.insert(units.end(), frame.slices.begin(), frame.slices.end());
    // An empty unit would leave a bare length of zero in the payload, and a frame of nothing else
    // would still become a packet.
    std::erase_if(units, [](ByteView unit) { return unit.empty(); });
    return units;
}

// Units of 3 and 5 bytes give 4 + 3 + 4 + 5 = 16.
Bytes joinWithLengths(const std::vector<ByteView>& units) {
    std::size_t size = 0;
    for (const ByteView unit : units) size += sizeof(UnitLength) + unit.size();

    Bytes payload;
    payload.reserve(size);
    for (const ByteView unit : units) {
        appendBigEndian(payload, static_cast<UnitLength>(unit.size()));
        payload.insert(payload.end(), unit.begin(), unit.end());
    }
    return payload;
}

/// Zero for a time that is negative or not a number.
std::uint64_t wholeMilliseconds(Seconds time) {
    // The fraction is cut off: 1.2345 s becomes 1234.
    const double milliseconds = time.count() * 1000;
    return milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) : 0;
}

}  // namespace

std::optional<PavoPacket> videoPacket(const CompressedFrame& frame, Seconds presentationTime) {
    Bytes payload = joinWithLengths(unitsOf(frame));
    if (payload.empty()) return std::nullopt;
    return PavoPacket{.type = PavoPacketType::video,
                      .flags = frame.isKeyframe ? PavoPacketFlags::keyframe : PavoPacketFlags::none,
                      .timestamp = wholeMilliseconds(presentationTime),
                      .payload = std::move(payload)};
}

}  // namespace pavo
