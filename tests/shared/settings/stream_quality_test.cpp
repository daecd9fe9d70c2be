/*
 * Checks the bitrate limits of each quality on each transport by flattening them into one line of
 * text, so that a single comparison covers a whole table row.
 */
#include "shared/settings/stream_quality.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace pavo::test {
namespace {

/// Floor, start and ceiling on USB, Wi-Fi, Tailscale and VPN.
std::string bitrates(std::string_view name, bool isProMotion) {
    const StreamQuality quality = fromRawValue<StreamQuality>(name).value();
    std::string text;
    // The groups follow the order of the enum's cases, so reordering those changes the expected
    // texts.
    for (const auto transport : allCases<PavoTransportType>()) {
        text += fmt::format("{}/{}/{} ", minMbps(quality, transport),
                            startMbps(quality, transport, isProMotion),
                            maxMbps(quality, transport, isProMotion));
    }
    return text;
}

TEST(StreamQuality, HasItsBitratesOnEachTransport) {
    EXPECT_EQ(bitrates("automatic", false), "18/60/100 8/32/45 6/16/32 6/16/32 ");
    // Compared with the line above, ProMotion raises USB from 60/100 to 80/120 and the Wi-Fi
    // ceiling from 45 to 55, while the floors and the last two transports stay the same.
    EXPECT_EQ(bitrates("automatic", true), "18/80/120 8/32/55 6/16/32 6/16/32 ");
    EXPECT_EQ(bitrates("smooth", true), "4/8/10 4/8/10 4/8/10 4/8/10 ");
    EXPECT_EQ(bitrates("fast", true), "10/18/18 10/18/18 10/18/18 10/18/18 ");
    EXPECT_EQ(bitrates("balanced", true), "18/38/38 18/38/38 18/38/38 18/38/38 ");
    EXPECT_EQ(bitrates("quality", false), "25/100/100 25/70/70 25/70/70 25/70/70 ");
    EXPECT_EQ(bitrates("quality", true), "25/120/120 25/70/70 25/70/70 25/70/70 ");
}

}  // namespace
}  // namespace pavo::test
