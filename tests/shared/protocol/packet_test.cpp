/*
 * Checks the packet format and how `PavoPacketReader` finds packets in a stream that may be cut
 * anywhere or hold rubbish. The helpers join byte strings, forge headers and feed a stream in
 * blocks of a chosen size. The reader keeps state between calls: the unfinished bytes, and a count
 * of resyncs that a packet of a known type clears. At the eighth resync it gives nothing more
 * until `reset`, so the order of good and bad pieces in a stream decides each result.
 */
#include <random>

#include <gmock/gmock.h>

#include "shared/protocol/big_endian.h"
#include "shared/protocol/packet_reader.h"
#include "tests/support/hex.h"
#include "tests/support/log_recorder.h"

namespace pavo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum PavoPacketType;

const PavoPacket aPing{.type = ping, .timestamp = 7};

Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

/// What the reader makes of the stream handed to it `cut` bytes at a time.
std::vector<PavoPacket> readInBlocks(PavoPacketReader& reader, ByteView stream, std::size_t cut) {
    std::vector<PavoPacket> read;
    // `cut` must be above 0, or the loop would not advance. The last block may be shorter.
    for (std::size_t at = 0; at < stream.size(); at += cut) {
        std::ranges::move(reader.append(stream.subspan(at, std::min(cut, stream.size() - at))),
                          std::back_inserter(read));
    }
    return read;
}

// Makes a header alone, without the payload it announces. The 20 bytes are 2 of magic, 1 of type,
// 13 zeros (1 + 4 + 8) and 4 of length.
Bytes header(std::uint8_t type, std::uint32_t length) {
    // The flags, the sequence number and the timestamp are 0.
    return fromHex("9C5B") + Bytes{type} + Bytes(13) + bigEndian(length);
}

// Type 8 allows 4,096 bytes, so each of these headers forces one resync.
Bytes oversizedHeaders(int count) {
    Bytes bytes;
    while (count-- > 0) bytes = bytes + header(8, 5000);
    return bytes;
}

TEST(Packet, IsATwentyByteBigEndianHeaderAndThePayload) {
    const PavoPacket packet{control, PavoPacketFlags{0x86}, 0x01020304, 0x1122334455667788,
                            toBytes("hi")};
    const Bytes wire = fromHex(
        "9C5B"              // magic
        "07"                // type: control
        "86"                // flags
        "01020304"          // sequence number
        "1122334455667788"  // timestamp
        "00000002"          // payload length
        "6869");            // payload
    EXPECT_EQ(encodePacket(packet), wire);
    EXPECT_THAT(PavoPacketReader().append(wire), ElementsAre(packet));
    EXPECT_TRUE(packet.has(PavoPacketFlags::reply) && packet.has(PavoPacketFlags::priority));
    EXPECT_FALSE(packet.has(PavoPacketFlags::keyframe));
}

TEST(PacketReader, GivesTheSamePacketsWhereverTheStreamIsCut) {
    const std::vector<PavoPacket> packets{
        {.type = video, .flags = PavoPacketFlags::keyframe, .payload = encodePacket(aPing)},
        aPing,
        {.type = stats, .sequence = 9, .payload = toBytes("{}")}};
    // The reader has to pass over 25 stray bytes, a packet of unknown type 10 with its payload,
    // and 19 repeats of the first magic byte just before a real magic. The ping inside the video
    // payload must not come out as a packet of its own.
    const Bytes stream = Bytes(25, 0xAA) + encodePacket(packets[0]) + header(10, 3) + Bytes(3) +
                         encodePacket(packets[1]) + Bytes(19, 0x9C) + encodePacket(packets[2]);

    for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
        PavoPacketReader reader;
        EXPECT_EQ(readInBlocks(reader, stream, cut), packets) << "in blocks of " << cut;
    }
}

TEST(PacketReader, TakesEachTypeUpToItsLimitAndSkipsAHeaderBeyondIt) {
    const std::pair<std::uint8_t, std::uint32_t> limits[] = {
        {1, 16'777'216}, {2, 1'048'576}, {3, 65'536}, {4, 65'536}, {5, 65'536},
        {6, 65'536},     {7, 1'048'576}, {8, 4'096},  {9, 16'384}, {0, 16'777'216}};
    for (const auto& [type, limit] : limits) {
        SCOPED_TRACE(int{type});
        const LogRecorder log;
        PavoPacketReader reader;
        // Type 0 is unknown: within the limit its packet is passed over without a result or a log
        // line.
        EXPECT_EQ(reader.append(header(type, limit) + Bytes(limit)).size(), type == 0 ? 0 : 1);
        EXPECT_EQ(log.text(), "");
        // No payload follows the oversized header, so the ping is found only if the reader
        // searches on at once instead of skipping the announced length.
        EXPECT_THAT(reader.append(header(type, limit + 1) + encodePacket(aPing)),
                    ElementsAre(aPing));
        EXPECT_TRUE(log.contains("Security Error: Excessive payload size (<private>) for type"));
    }
}

TEST(PacketReader, GivesUpAtTheEighthResyncWithoutAKnownPacket) {
    const LogRecorder log;
    const Bytes good = encodePacket(aPing);
    PavoPacketReader reader;
    // Seven resyncs stay below the limit, and the ping between the two runs starts the count
    // again.
    EXPECT_EQ(reader.append(oversizedHeaders(7) + good + oversizedHeaders(7) + good).size(), 2);
    EXPECT_FALSE(reader.exceededResyncLimit());

    const Bytes unknown = header(200, 0);
    // A well-formed packet of unknown type does not clear the count, so 4 + 4 makes eight and the
    // last ping is lost.
    EXPECT_THAT(reader.append(good + oversizedHeaders(4) + unknown + oversizedHeaders(4) + good),
                ElementsAre(aPing));
    EXPECT_TRUE(reader.exceededResyncLimit());
    EXPECT_TRUE(log.contains("Security: 8 resyncs without a valid packet; flagging connection"));
    EXPECT_THAT(reader.append(good), IsEmpty());

    reader.reset();
    EXPECT_THAT(reader.append(good), ElementsAre(aPing));
}

TEST(PacketReader, CountsEachBadHeaderOnceHoweverTheStreamIsCut) {
    const Bytes good = encodePacket(aPing);
    // The stray bytes and six bad headers must come to at most seven, or the first ping would be
    // lost. After it come seven more, then a magic followed by 0x5B bytes, whose length reads as
    // 0x5B5B5B5B and makes the eighth.
    const Bytes stream = Bytes(30, 0xAA) + oversizedHeaders(6) + good + oversizedHeaders(7) +
                         Bytes{0x9C} + Bytes(21, 0x5B) + good;
    for (std::size_t cut = 1; cut <= stream.size(); ++cut) {
        PavoPacketReader reader;
        EXPECT_THAT(readInBlocks(reader, stream, cut), ElementsAre(aPing))
            << "in blocks of " << cut;
        EXPECT_TRUE(reader.exceededResyncLimit()) << "in blocks of " << cut;
    }
}

TEST(PacketReader, ForgetsEverythingWhenItsBufferWouldOverflow) {
    const LogRecorder log;
    PavoPacketReader reader;
    reader.append(header(1, 100));
    // With the 20 header bytes already waiting, this makes 33,554,433, one more than the buffer
    // may hold. Had the video header survived, the ping below would be taken for its payload.
    EXPECT_THAT(reader.append(Bytes(33'554'432 - 19)), IsEmpty());
    EXPECT_TRUE(log.contains("Security Error: Buffer exceeded 33554432 bytes without sync."));
    EXPECT_THAT(reader.append(encodePacket(aPing)), ElementsAre(aPing));
}

TEST(PacketReader, NeverGivesAnIllegalPacketFromNoise) {
    const Bytes likelyBytes = fromHex("9C 5B 00 00 00 00 01 08 FF");
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (int round = 0; round < 20; ++round) {
        PavoPacketReader reader;
        for (int i = 0; i < 50; ++i) {
            Bytes block(random() % 100);
            for (auto& byte : block) byte = likelyBytes[random() % likelyBytes.size()];
            for (const PavoPacket& packet : reader.append(block)) {
                ASSERT_LE(packet.payload.size(), PavoPacketLimits::maxPayloadBytesFor(packet.type));
            }
        }
    }
}

}  // namespace
}  // namespace pavo::test
