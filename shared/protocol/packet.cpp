#include "shared/protocol/packet.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "shared/protocol/big_endian.h"

namespace pavo {
namespace {

struct TypeRow {
    std::string_view name;
    std::size_t maxPayloadBytes;
};

constexpr auto types = std::to_array<TypeRow>({
    {"video", PavoPacketLimits::maxPayloadBytes},
    {"audio", 1 << 20},
    {"cursor", 64 << 10},
    {"touch", 64 << 10},
    {"pencil", 64 << 10},
    {"keyboard", 64 << 10},
    {"control", 1 << 20},
    {"ping", 4 << 10},
    {"stats", 16 << 10},
});

const TypeRow& rowOf(PavoPacketType type) {
    return types.at(static_cast<std::size_t>(type) - 1);
}

}  // namespace

std::optional<PavoPacketType> packetTypeOf(std::uint8_t rawValue) {
    if (rawValue < 1 || rawValue > types.size()) return std::nullopt;
    return static_cast<PavoPacketType>(rawValue);
}

std::string_view nameOf(PavoPacketType type) {
    return rowOf(type).name;
}

std::size_t PavoPacketLimits::maxPayloadBytesFor(PavoPacketType type) {
    return rowOf(type).maxPayloadBytes;
}

Bytes encodePacket(const PavoPacket& packet) {
    if (!std::in_range<std::uint32_t>(packet.payload.size())) {
        throw std::length_error("The payload is too long for a packet");
    }
    Bytes bytes;
    bytes.reserve(packet.framedSize());
    appendBigEndian(bytes, PavoPacket::magic);
    appendBigEndian(bytes, packet.type);
    appendBigEndian(bytes, packet.flags);
    appendBigEndian(bytes, packet.sequence);
    appendBigEndian(bytes, packet.timestamp);
    appendBigEndian(bytes, static_cast<std::uint32_t>(packet.payload.size()));
    bytes.insert(bytes.end(), packet.payload.begin(), packet.payload.end());
    return bytes;
}

}  // namespace pavo
