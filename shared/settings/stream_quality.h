/*
 * Lists the stream qualities with their texts, and declares the functions that give their
 * bitrates. The table serves display and storage, while the actual limits come from the functions.
 */
#pragma once

#include "shared/protocol/enum_table.h"
#include "shared/protocol/transport_type.h"

namespace pavo {

/// How many megabits per second the video may use.
enum class StreamQuality { automatic, smooth, fast, balanced, quality };

struct StreamQualityRow {
    std::string_view rawValue, title, subtitle;
    int nominalMbps;  ///< The figure to quote when no transport is known.
};

// Except for automatic, the last figure equals what `startMbps` gives, for quality on any
// transport but USB. Automatic has no single start: it ranges from 16 to 80, and 38 merely stands
// for it. A change to the bitrates must be carried over to these figures and subtitles by hand.
constexpr auto tableOf(StreamQuality) {
    return std::to_array<StreamQualityRow>({
        {"automatic", "Auto",
         "Adapts dynamically to network speed (8 – 100+ Mbps) for lag-free streaming", 38},
        {"smooth", "Smooth",
         "Softest picture, smoothest motion over weak networks (up to 10 Mbps, deep playout "
         "buffer)",
         8},
        {"fast", "Fast", "Lowest latency & bandwidth (up to 18 Mbps)", 18},
        {"balanced", "Balanced", "Crisp text & smooth motion (up to 38 Mbps)", 38},
        {"quality", "Quality", "Pristine visual fidelity (up to 70 Mbps on Wi-Fi, 100 Mbps on USB)",
         70},
    });
}

constexpr bool isAutomatic(StreamQuality quality) {
    return quality == StreamQuality::automatic;
}

int startMbps(StreamQuality quality, PavoTransportType transport, bool isProMotion);
int maxMbps(StreamQuality quality, PavoTransportType transport, bool isProMotion);
int minMbps(StreamQuality quality, PavoTransportType transport);

}  // namespace pavo
