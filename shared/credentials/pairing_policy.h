#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "shared/protocol/enum_table.h"
#include "shared/protocol/transport_type.h"

namespace pavo {

/// Decides whether a tablet that has said hello is trusted at once, or must wait for the user.
struct PavoPairingPolicy {
    static constexpr Seconds qrTokenLifetime = 15min;

    struct Inputs {
        std::optional<std::string> helloToken;
        std::string deviceId;
        /// The token that each trusted device was given, by its id.
        std::map<std::string, std::string> trustedTokens;
        std::optional<std::string> activeQRToken;
        std::optional<WallTime> qrIssuedAt;
        WallTime now{};
        PavoTransportType transportType = PavoTransportType::wifi;
        bool isOutboundConnection = false;
        bool isHeadless = false;
        bool autoApproveHeadless = false;
        bool autoTrustUSB = false;
    };

    /// The rules, in the order in which they are tried.
    enum class Reason { qrToken, storedToken, trustedUsbDevice, headlessUsb, directUsb };

    struct Decision {
        bool isTrusted = false;
        /// Present exactly when trusted.
        std::optional<Reason> reason;

        static constexpr Decision untrusted() { return {}; }
        bool operator==(const Decision&) const = default;
    };

    /// Compares tokens in constant time. Only a token earns trust on a link other than USB.
    static Decision evaluate(const Inputs& inputs);
};

constexpr auto tableOf(PavoPairingPolicy::Reason) {
    return std::to_array<RawValueRow>(
        {{"qrToken"}, {"storedToken"}, {"trustedUsbDevice"}, {"headlessUsb"}, {"directUsb"}});
}

}  // namespace pavo
