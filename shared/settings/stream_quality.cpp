/*
 * Looks up the bitrates, in Mbps, for a quality, a transport and a kind of display. The three
 * public functions each pick one figure from the same `Bitrates`, so floor, start and ceiling
 * always belong together. Each row must keep floor <= start <= ceiling.
 */
#include "shared/settings/stream_quality.h"

namespace pavo {
namespace {

struct Bitrates {
    int floor, start, ceiling;
};

Bitrates automaticBitrates(PavoTransportType transport, bool isProMotion) {
    switch (transport) {
        // On USB, ProMotion raises both start and ceiling; on Wi-Fi below, only the ceiling.
        case PavoTransportType::usb: return {18, isProMotion ? 80 : 60, isProMotion ? 120 : 100};
        case PavoTransportType::wifi: return {8, 32, isProMotion ? 55 : 45};
        case PavoTransportType::tailscale:
        case PavoTransportType::vpn: break;
    }
    return {6, 16, 32};
}

Bitrates bitratesOf(StreamQuality quality, PavoTransportType transport, bool isProMotion) {
    switch (quality) {
        case StreamQuality::automatic: return automaticBitrates(transport, isProMotion);
        // The middle three qualities ignore the transport, and of these only smooth leaves room to
        // rise, from 8 to 10.
        case StreamQuality::smooth: return {4, 8, 10};
        case StreamQuality::fast: return {10, 18, 18};
        case StreamQuality::balanced: return {18, 38, 38};
        case StreamQuality::quality: break;
    }
    if (transport != PavoTransportType::usb) return {25, 70, 70};
    return isProMotion ? Bitrates{25, 120, 120} : Bitrates{25, 100, 100};
}

}  // namespace

int startMbps(StreamQuality quality, PavoTransportType transport, bool isProMotion) {
    return bitratesOf(quality, transport, isProMotion).start;
}

int maxMbps(StreamQuality quality, PavoTransportType transport, bool isProMotion) {
    return bitratesOf(quality, transport, isProMotion).ceiling;
}

int minMbps(StreamQuality quality, PavoTransportType transport) {
    // No floor depends on ProMotion, so either value would do here.
    return bitratesOf(quality, transport, /*isProMotion=*/false).floor;
}

}  // namespace pavo
