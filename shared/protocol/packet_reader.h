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
    /// Both take the bytes not yet read, and give how many of them they have dealt with.
    std::size_t readPacket(ByteView unread, std::vector<PavoPacket>& packets);
    std::size_t resynchronise(ByteView unread);

    Bytes buffer_;
    int resyncFailures_ = 0;
};

}  // namespace pavo
