#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace pavo {

// The control messages that open, authorise and keep up a stream. Decoding checks types only; what
// a value may be is the receiver's to judge.

/// The tablet's first message.
struct PavoHello {
    std::string deviceId;
    std::string deviceName;
    std::string deviceKind;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double scaleFactor = 0;
    bool isProMotion = false;
    std::vector<std::string> supportedCodecs;
    std::optional<std::string> authToken;  ///< From the QR code, or an earlier `sessionToken`.
    std::optional<std::string> wifiIP;
    std::optional<std::string> tailscaleIP;
    std::optional<std::vector<std::string>> capabilities;
    std::optional<std::string> credentialIdentity;  ///< The key that the tablet says it used.

    static constexpr std::string_view rotationCapability = "credential-rotation-v1";

    bool supportsCredentialRotation() const {
        return capabilities && std::ranges::count(*capabilities, rotationCapability) > 0;
    }

    static void fields(auto& self, auto& field) {
        field("deviceId", self.deviceId);
        field("deviceName", self.deviceName);
        field("deviceKind", self.deviceKind);
        field("pixelWidth", self.pixelWidth);
        field("pixelHeight", self.pixelHeight);
        field("scaleFactor", self.scaleFactor);
        field("isProMotion", self.isProMotion);
        field("supportedCodecs", self.supportedCodecs);
        field("authToken", self.authToken);
        field("wifiIP", self.wifiIP);
        field("tailscaleIP", self.tailscaleIP);
        field("capabilities", self.capabilities);
        field("credentialIdentity", self.credentialIdentity);
    }
    bool operator==(const PavoHello&) const = default;
};

/// The host accepts the tablet. Transport, mode and position are plain texts, so that a value which
/// the reader does not know fails nothing.
struct PavoWelcome {
    std::string sessionId;
    std::string hostName;
    std::string chosenCodec;
    std::int64_t targetWidth = 0;
    std::int64_t targetHeight = 0;
    std::int64_t targetFps = 0;
    bool audioEnabled = false;
    std::optional<std::string> sessionToken;  ///< For the `authToken` of later hellos.
    std::optional<std::string> transportType;
    std::optional<std::string> macWifiIP;
    std::optional<std::string> macTailscaleIP;
    std::optional<std::string> macUsbIP;
    std::optional<std::string> displayMode;
    /// 1 the host's own screen, 2 the virtual one.
    std::optional<std::int64_t> activeDisplayIndex;
    std::optional<std::string> displayPosition;
    std::optional<bool> isHeadless;

    static void fields(auto& self, auto& field) {
        field("sessionId", self.sessionId);
        field("hostName", self.hostName);
        field("chosenCodec", self.chosenCodec);
        field("targetWidth", self.targetWidth);
        field("targetHeight", self.targetHeight);
        field("targetFps", self.targetFps);
        field("audioEnabled", self.audioEnabled);
        field("sessionToken", self.sessionToken);
        field("transportType", self.transportType);
        field("macWifiIP", self.macWifiIP);
        field("macTailscaleIP", self.macTailscaleIP);
        field("macUsbIP", self.macUsbIP);
        field("displayMode", self.displayMode);
        field("activeDisplayIndex", self.activeDisplayIndex);
        field("displayPosition", self.displayPosition);
        field("isHeadless", self.isHeadless);
    }
    bool operator==(const PavoWelcome&) const = default;
};

/// The host's user must approve the tablet first.
struct PavoAuthPrompt {
    std::string hostName;
    std::string reason;

    static void fields(auto& self, auto& field) {
        field("hostName", self.hostName);
        field("reason", self.reason);
    }
    bool operator==(const PavoAuthPrompt&) const = default;
};

/// The host refuses the tablet, and closes the link next.
struct PavoAuthReject {
    std::string reason;

    static void fields(auto& self, auto& field) { field("reason", self.reason); }
    bool operator==(const PavoAuthReject&) const = default;
};

/// Video follows.
struct PavoStreamReady {
    bool operator==(const PavoStreamReady&) const = default;
};

/// The host neither sends nor heeds it: a link ends by being closed.
struct PavoDisconnect {
    std::string reason;

    bool operator==(const PavoDisconnect&) const = default;
};

struct PavoKeyframeRequest {
    std::string reason;

    static void fields(auto& self, auto& field) { field("reason", self.reason); }
    bool operator==(const PavoKeyframeRequest&) const = default;
};

/// The host hands the tablet a new key of its own.
struct PavoCredentialRotate {
    std::string installationId;
    std::int64_t epoch = 0;
    std::string identity;
    std::string secret;
    WallTime issuedAt{};
    WallTime expiresAt{};  ///< Zero: never.

    static void fields(auto& self, auto& field) {
        field("installationId", self.installationId);
        field("epoch", self.epoch);
        field("identity", self.identity);
        field("secret", self.secret);
        field("issuedAt", self.issuedAt);
        field("expiresAt", self.expiresAt);
    }
    bool operator==(const PavoCredentialRotate&) const = default;
};

/// The tablet has stored the new key.
struct PavoCredentialRotateAck {
    std::int64_t epoch = 0;
    std::string identity;

    static void fields(auto& self, auto& field) {
        field("epoch", self.epoch);
        field("identity", self.identity);
    }
    bool operator==(const PavoCredentialRotateAck&) const = default;
};

}  // namespace pavo
