#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.h"

namespace pavo {

enum class PavoPacketType : std::uint8_t {
    video = 1,
    audio,
    cursor,
    touch,
    pencil,
    keyboard,
    control,
    ping,
    stats,
};

std::optional<PavoPacketType> packetTypeOf(std::uint8_t rawValue);
std::string_view nameOf(PavoPacketType type);

/// A set of bits. Those without a name travel unchanged.
enum class PavoPacketFlags : std::uint8_t {
    none = 0,
    keyframe = 0x01,
    reply = 0x02,     ///< The ping answers a ping.
    priority = 0x04,  ///< Video that carries it is neither budgeted nor queued.
};

constexpr PavoPacketFlags operator|(PavoPacketFlags left, PavoPacketFlags right) {
    return static_cast<PavoPacketFlags>(static_cast<int>(left) | static_cast<int>(right));
}

/// One message on the link. The sequence and the timestamp (milliseconds) are the sender's affair.
struct PavoPacket {
    static constexpr std::uint16_t magic = 0x9C5B;
    static constexpr std::size_t headerSize = 20;

    PavoPacketType type = PavoPacketType::ping;
    PavoPacketFlags flags = PavoPacketFlags::none;
    std::uint32_t sequence = 0;
    std::uint64_t timestamp = 0;
    Bytes payload;

    bool has(PavoPacketFlags flag) const { return (flags | flag) == flags; }
    std::size_t framedSize() const { return headerSize + payload.size(); }

    bool operator==(const PavoPacket&) const = default;
};

struct PavoPacketLimits {
    static constexpr std::size_t maxPayloadBytes = 16 << 20;
    static constexpr std::size_t maxBufferedBytes = 32 << 20;
    static constexpr int maxResyncFailures = 8;

    static std::size_t maxPayloadBytesFor(PavoPacketType type);
};

/// The header and the payload, as they go on the wire. Limits are the receiver's to enforce; only a
/// payload whose length does not fit the header throws (`std::length_error`).
Bytes encodePacket(const PavoPacket& packet);

}  // namespace pavo
