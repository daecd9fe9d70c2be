/*
 * Checks the pairing payload that a tablet scans and the policy that decides whether a connecting
 * device is trusted. The payload tests fix the exact JSON text, what may be damaged in it, and how
 * long it stays fresh. The policy tests run tables of inputs through one helper and compare the
 * reason for trust, where no reason means no trust. Over a network a matching token is needed,
 * whereas over USB the device's id and the settings decide.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "shared/credentials/pairing_payload.h"
#include "shared/credentials/pairing_policy.h"

namespace pavo::test {
namespace {

constexpr WallTime now{1'800'000'000s};
// A NaN date is neither before nor after any time, so it must be refused explicitly or by the way
// the range is tested.
constexpr WallTime notADate{Seconds(NAN)};

TEST(PairingPayload, HasTheFormThatTabletsScan) {
    // Only the required members are set: version 2 and port 9339 are defaults, and absent optional
    // members are left out of the text instead of being written as null.
    PavoPairingPayload payload{.name = "Studio", .deviceId = "id", .timestamp = WallTime(1.5s)};
    EXPECT_EQ(payload.jsonString(),
              R"({"version":2,"name":"Studio","deviceId":"id","port":9339,"timestamp":1.5})");

    payload.wifiIP = "10.0.0.2";
    payload.tailscaleIP = "100.64.0.2";
    payload.usbIP = "169.254.0.2";
    payload.pairingToken = "token";
    // The slash in the secret is written as \/, which JSON reads as a plain slash. The text is
    // compared literally, so the escape matters in one direction only.
    payload.transportCredential = {"id", "a/b="};
    const std::string text =
        R"({"version":2,"name":"Studio","deviceId":"id","wifiIP":"10.0.0.2",)"
        R"("tailscaleIP":"100.64.0.2","usbIP":"169.254.0.2","port":9339,"pairingToken":"token",)"
        R"("transportCredential":{"identity":"id","secret":"a\/b="},"timestamp":1.5})";
    EXPECT_EQ(payload.jsonString(), text);
    EXPECT_EQ(PavoPairingPayload::fromJSONString(text), payload);
}

TEST(PairingPayload, ReadsPastDamageInWhatIsOptionalOnly) {
    const std::string start = R"({"version":1,"name":"n","deviceId":"d",)";
    // The expected payload has the default port and the zero timestamp, because a damaged optional
    // member is treated as if it were missing. Port 70000 exceeds 65535, and a credential without
    // its secret is dropped whole.
    const PavoPairingPayload bare{.version = 1, .name = "n", .deviceId = "d"};
    for (const auto* member :
         {R"("port":"9400")", R"("port":70000)", R"("wifiIP":5)", R"("pairingToken":null)",
          R"("transportCredential":{"identity":"d"})"}) {
        EXPECT_EQ(PavoPairingPayload::fromJSONString(start + member + R"(,"timestamp":0})"), bare);
        // The same text without its timestamp is rejected, since that member is required.
        EXPECT_EQ(PavoPairingPayload::fromJSONString(start + member + "}"), std::nullopt);
    }
}

TEST(PairingPayload, IsFreshFromAMinuteEarlyForAQuarterOfAnHour) {
    const auto isExpired = [](WallTime at) {
        return PavoPairingPayload{.timestamp = at}.isExpired(now);
    };
    // Both ends are inclusive: an age of exactly 900 s is fresh and 901 s is not, and a clock may
    // be ahead by 60 s but not by 61 s.
    EXPECT_FALSE(isExpired(now - 900s));
    EXPECT_TRUE(isExpired(now - 901s));
    EXPECT_FALSE(isExpired(now + 60s));
    EXPECT_TRUE(isExpired(now + 61s));
    EXPECT_TRUE(isExpired(notADate));
}

using Inputs = PavoPairingPolicy::Inputs;
using Reason = PavoPairingPolicy::Reason;

std::optional<Reason> reasonFor(const Inputs& inputs) {
    const auto decision = PavoPairingPolicy::evaluate(inputs);
    // Every policy case passes through here, so a decision that is trusted without a reason, or
    // the reverse, fails the test.
    EXPECT_EQ(decision.isTrusted, decision.reason.has_value());
    return decision.reason;
}

TEST(PairingPolicy, OverANetworkOnlyTheRightTokenEarnsTrust) {
    // The QR token holds for 900 s inclusive and, unlike the payload, not even one second early.
    // "twin" has stored the same token as the QR code, so it stays trusted through the stored one
    // when the code is an hour old. The near misses of "secret" differ in the first letter, the
    // last letter or the length, and a secret of another device id earns nothing.
    const struct {
        std::string deviceId;
        std::optional<std::string> token;
        std::optional<WallTime> qrIssuedAt;
        std::optional<Reason> reason;
    } cases[] = {
        {"new", "qr", now - 900s, Reason::qrToken},
        {"new", "qr", now - 900.5s, {}},
        {"new", "qr", now + 1s, {}},
        {"new", "qr", notADate, {}},
        {"new", "qr", {}, {}},
        {"twin", "qr", now, Reason::qrToken},
        {"twin", "qr", now - 1h, Reason::storedToken},
        {"known", "secret", now, Reason::storedToken},
        {"known", "Secret", now, {}},
        {"known", "secreT", now, {}},
        {"known", "secre", now, {}},
        {"known", "secrets", now, {}},
        {"known", {}, now, {}},
        {"new", "secret", now, {}},
        {"blank", "", now, {}},
    };
    using enum PavoTransportType;
    for (const auto transport : {wifi, tailscale, vpn}) {
        for (const auto& c : cases) {
            // Everything that could earn trust over USB is switched on, to show that it has no
            // effect over these transports.
            const Inputs inputs{
                .helloToken = c.token,
                .deviceId = c.deviceId,
                .trustedTokens = {{"known", "secret"}, {"twin", "qr"}, {"blank", ""}},
                .activeQRToken = "qr",
                .qrIssuedAt = c.qrIssuedAt,
                .now = now,
                .transportType = transport,
                .isOutboundConnection = true,
                .isHeadless = true,
                .autoApproveHeadless = true,
                .autoTrustUSB = true};
            EXPECT_EQ(reasonFor(inputs), c.reason) << &c - cases;
        }
    }
    // An empty active token must not match an empty one from the device, although the code is
    // fresh.
    EXPECT_EQ(reasonFor({.helloToken = "", .activeQRToken = "", .qrIssuedAt = now, .now = now}),
              std::nullopt);
}

TEST(PairingPolicy, OverUsbTheSettingsDecideAboutAStranger) {
    // A known device needs no token here, and its stored one is even empty. For a stranger the
    // headless rule needs an outbound connection, a headless host and its approval setting
    // together; it is reported ahead of the direct rule when both would apply.
    const struct {
        std::string deviceId;
        bool isOutbound, isHeadless, autoApproveHeadless, autoTrustUSB;
        std::optional<Reason> reason;
    } cases[] = {
        {"known", true, true, true, true, Reason::trustedUsbDevice},
        {"new", true, true, true, true, Reason::headlessUsb},
        {"new", false, true, true, true, Reason::directUsb},
        {"new", false, true, true, false, {}},
        {"new", true, false, true, false, {}},
        {"new", true, true, false, false, {}},
    };
    for (const auto& c : cases) {
        const Inputs inputs{.deviceId = c.deviceId,
                            .trustedTokens = {{"known", ""}},
                            .transportType = PavoTransportType::usb,
                            .isOutboundConnection = c.isOutbound,
                            .isHeadless = c.isHeadless,
                            .autoApproveHeadless = c.autoApproveHeadless,
                            .autoTrustUSB = c.autoTrustUSB};
        EXPECT_EQ(reasonFor(inputs), c.reason) << &c - cases;
    }
}

}  // namespace
}  // namespace pavo::test
