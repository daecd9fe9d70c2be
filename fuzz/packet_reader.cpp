// The packet reader, fed one stream in blocks of sizes that the input chooses: it must give the
// same packets, and give up at the same point, as when it reads the stream at once, and it must
// give back exactly the packets that were encoded.

#include "shared/protocol/packet_reader.h"

#include "fuzz/fuzzed_input.h"

using namespace pavo;

namespace {

struct Reading {
    std::vector<PavoPacket> packets;
    bool hasGivenUp = false;
};

Reading readInBlocks(ByteView stream, ByteView blockSizes) {
    PavoPacketReader reader;
    Reading reading;
    for (std::size_t at = 0, next = 0; at < stream.size(); ++next) {
        const std::size_t size =
            blockSizes.empty() ? stream.size() : 1 + blockSizes[next % blockSizes.size()];
        const auto block = stream.subspan(at, std::min(size, stream.size() - at));
        std::ranges::move(reader.append(block), std::back_inserter(reading.packets));
        at += block.size();
    }
    reading.hasGivenUp = reader.exceededResyncLimit();
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzedInput input(data, size);
    const auto blockSizes = asBytes(input.part());
    const ByteView stream = input.rest();

    const Reading whole = readInBlocks(stream, {});
    const Reading cut = readInBlocks(stream, blockSizes);
    fuzz::require(cut.packets == whole.packets, "the same packets however the stream is cut");
    fuzz::require(cut.hasGivenUp == whole.hasGivenUp, "the same close however the stream is cut");

    Bytes encoded;
    for (const PavoPacket& packet : whole.packets) {
        fuzz::require(packet.payload.size() <= PavoPacketLimits::maxPayloadBytesFor(packet.type),
                      "no packet beyond its type's limit");
        const Bytes framed = encodePacket(packet);
        encoded.insert(encoded.end(), framed.begin(), framed.end());
    }
    const Reading again = readInBlocks(encoded, blockSizes);
    fuzz::require(again.packets == whole.packets && !again.hasGivenUp,
                  "encoded packets read back as they were");
    return 0;
}
