#pragma once

#include "platform/compression.h"

namespace pavo {

/// `mbps` units of 1,048,576 bit/s on average, and a quarter more at most in any half second.
DataRate dataRate(int mbps);

/// What a stream of this kind is compressed with.
CompressionSettings compressionSettings(VideoCodec codec, Size size, int fps, int bitrateMbps);

}  // namespace pavo
