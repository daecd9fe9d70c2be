#pragma once

#include "platform/compression.h"
#include "shared/protocol/packet.h"

namespace pavo {

/// The packet that carries `frame` to the tablet; nothing for a frame without data. Its payload is
/// a row of NAL units, each behind its length in four big-endian bytes, and a keyframe's begins
/// with the parameter sets. Its timestamp is the presentation time in whole milliseconds.
std::optional<PavoPacket> videoPacket(const CompressedFrame& frame, Seconds presentationTime);

}  // namespace pavo
