/*
 * Turns the pairing payload into JSON text and back, and judges its age against the clock.
 */
#include "shared/credentials/pairing_payload.h"

#include "shared/credentials/pairing_policy.h"
#include "shared/protocol/json_record.h"

namespace pavo {
namespace {

constexpr Seconds clockSkewTolerance = 60s;

/// In JSON a slash occurs only inside a string, where it may always be escaped.
std::string withSlashesEscaped(std::string_view text) {
    std::string escaped;
    for (const char character : text) {
        if (character == '/') escaped += '\\';
        escaped += character;
    }
    return escaped;
}

}  // namespace

std::optional<std::string> PavoPairingPayload::jsonString() const {
    const auto text = json::encode(*this);
    if (!text) return std::nullopt;
    return withSlashesEscaped(*text);
}

std::optional<PavoPairingPayload> PavoPairingPayload::fromJSONString(std::string_view text) {
    return json::decode<PavoPairingPayload>(text);
}

bool PavoPairingPayload::isExpired(WallTime now) const {
    const Seconds age = now - timestamp;
    // An age that is not a number would fail both comparisons and pass as fresh, so it is caught
    // first. A payload 30 seconds ahead is fresh, one 61 seconds ahead is not, and one exactly 15
    // minutes old still is.
    return !std::isfinite(age.count()) || age < -clockSkewTolerance ||
           age > PavoPairingPolicy::qrTokenLifetime;
}

}  // namespace pavo
