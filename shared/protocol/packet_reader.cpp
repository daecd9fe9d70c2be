#include "shared/protocol/packet_reader.h"

#include <algorithm>
#include <array>

#include "platform/log.h"
#include "shared/protocol/big_endian.h"

namespace pavo {
namespace {

constexpr Log logger{"PavoPacketReader"};
constexpr std::array<std::uint8_t, 2> magicBytes{PavoPacket::magic >> 8, PavoPacket::magic & 0xFF};

struct Header {
    std::uint16_t magic;
    std::optional<PavoPacketType> type;
    PavoPacketFlags flags;
    std::uint32_t sequence;
    std::uint64_t timestamp;
    std::size_t length;
};

Header readHeader(ByteView bytes) {
    BigEndianReader reader(bytes);
    return {.magic = reader.read<std::uint16_t>(),
            .type = packetTypeOf(reader.read<std::uint8_t>()),
            .flags = reader.read<PavoPacketFlags>(),
            .sequence = reader.read<std::uint32_t>(),
            .timestamp = reader.read<std::uint64_t>(),
            .length = reader.read<std::uint32_t>()};
}

bool isOversized(const Header& header) {
    return header.length > (header.type ? PavoPacketLimits::maxPayloadBytesFor(*header.type)
                                        : PavoPacketLimits::maxPayloadBytes);
}

}  // namespace

std::vector<PavoPacket> PavoPacketReader::append(ByteView bytes) {
    if (exceededResyncLimit()) return {};
    if (buffer_.size() + bytes.size() > PavoPacketLimits::maxBufferedBytes) {
        logger.error("Security Error: Buffer exceeded {} bytes without sync. Resetting.",
                     PavoPacketLimits::maxBufferedBytes);
        buffer_.clear();
        return {};
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());

    std::vector<PavoPacket> packets;
    ByteView unread = buffer_;
    for (;;) {
        if (isSearching_) unread = unread.subspan(skipToMagic(unread));
        const std::size_t consumed = isSearching_ ? 0 : readPacket(unread, packets);
        if (consumed == 0) break;
        unread = unread.subspan(consumed);
    }
    buffer_.erase(buffer_.begin(), buffer_.end() - std::ssize(unread));
    return packets;
}

std::size_t PavoPacketReader::readPacket(ByteView unread, std::vector<PavoPacket>& packets) {
    if (unread.size() < PavoPacket::headerSize) return 0;
    const Header header = readHeader(unread);
    if (header.magic != PavoPacket::magic) return loseSync(unread);
    if (isOversized(header)) {
        logger.error("Security Error: Excessive payload size ({}) for type {}. Discarding packet.",
                     asPrivate(header.length), header.type ? nameOf(*header.type) : "nil");
        return loseSync(unread);
    }

    const std::size_t framedSize = PavoPacket::headerSize + header.length;
    if (unread.size() < framedSize) return 0;
    if (header.type) {
        const ByteView payload = unread.subspan(PavoPacket::headerSize, header.length);
        packets.push_back({*header.type, header.flags, header.sequence, header.timestamp,
                           Bytes(payload.begin(), payload.end())});
        resyncFailures_ = 0;
    }
    return framedSize;
}

std::size_t PavoPacketReader::loseSync(ByteView unread) {
    ++resyncFailures_;
    if (!exceededResyncLimit()) {
        isSearching_ = true;
        return 1;
    }
    logger.error("Security: {} resyncs without a valid packet; flagging connection for close.",
                 resyncFailures_);
    return unread.size();
}

std::size_t PavoPacketReader::skipToMagic(ByteView unread) {
    const auto nextMagic =
        std::search(unread.begin(), unread.end(), magicBytes.begin(), magicBytes.end());
    if (nextMagic != unread.end()) {
        isSearching_ = false;
        return nextMagic - unread.begin();
    }
    // A magic may be split across two blocks.
    const bool mayBeginMagic = !unread.empty() && unread.back() == magicBytes.front();
    return unread.size() - (mayBeginMagic ? 1 : 0);
}

}  // namespace pavo
