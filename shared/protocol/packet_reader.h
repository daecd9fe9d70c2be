#pragma once

#include <vector>

#include "shared/protocol/packet.h"

namespace pavo {

/// Cuts a byte stream into packets. It skips damage by looking for the next magic, drops packets of
/// unknown type, and gives up on a stream that keeps failing to make sense. For one thread.
class PavoPacketReader {
public:
    /// The packets that these bytes complete, in order.
    std::vector<PavoPacket> append(ByteView bytes);

    /// The reader has given up, and ignores all input until it is reset.
    bool exceededResyncLimit() const {
        return resyncFailures_ >= PavoPacketLimits::maxResyncFailures;
    }

    void reset() { *this = {}; }

private:
    /// All three take the bytes not yet read, and give how many of them they have dealt with.
    std::size_t readPacket(ByteView unread, std::vector<PavoPacket>& packets);
    std::size_t loseSync(ByteView unread);
    std::size_t skipToMagic(ByteView unread);

    Bytes buffer_;
    int resyncFailures_ = 0;
    /// A bad header was counted, and no magic has come since. The search goes on in later bytes, so
    /// that a bad header counts once however the stream is cut.
    bool isSearching_ = false;
};

}  // namespace pavo
