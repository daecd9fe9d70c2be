#include "shared/credentials/pairing_payload.h"

#include "shared/credentials/pairing_policy.h"
#include "shared/protocol/json_record.h"

namespace pavo {
namespace {

constexpr Seconds clockSkewTolerance = 60s;

}  // namespace

std::optional<std::string> PavoPairingPayload::jsonString() const {
    return json::encode(*this);
}

std::optional<PavoPairingPayload> PavoPairingPayload::fromJSONString(std::string_view text) {
    return json::decode<PavoPairingPayload>(text);
}

bool PavoPairingPayload::isExpired(WallTime now) const {
    const Seconds age = now - timestamp;
    return !std::isfinite(age.count()) || age < -clockSkewTolerance ||
           age > PavoPairingPolicy::qrTokenLifetime;
}

}  // namespace pavo
