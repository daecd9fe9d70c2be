#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/services/tailscale/tailscale_peer.h"
#include "host/services/usb/usb_device.h"
#include "shared/connection/tls_credential.h"
#include "shared/discovery/discovered_device.h"
#include "shared/protocol/handshake_messages.h"
#include "shared/protocol/screen_mode.h"
#include "shared/protocol/transport_type.h"
#include "shared/settings/display_preset.h"
#include "shared/settings/stream_quality.h"

namespace pavo {

/// The two displays that can be streamed, as the tablet and the user count them.
constexpr int mainDisplayIndex = 1;
constexpr int virtualDisplayIndex = 2;

/// A tablet that waits for the user's approval.
struct PavoPendingAuth {
    std::string deviceId;
    std::string deviceName;
    std::string deviceKind;
    std::string remoteAddress;
    PavoHello hello;

    bool operator==(const PavoPendingAuth&) const = default;
};

struct PairedDevice {
    std::string id;
    std::string name;

    bool operator==(const PairedDevice&) const = default;
};

/// All that the controller shows of itself. Names and addresses come from the network.
struct HostState {
    std::string statusMessage = "Ready to connect";

    // The link
    bool isConnected = false;  ///< A stream has started on it.
    std::string connectedDeviceName;
    std::string connectedEndpoint;
    PavoTransportType transportType = PavoTransportType::usb;
    std::optional<std::string> connectedTabletWifiIP;
    std::optional<std::string> connectedTabletTailscaleIP;
    bool userDisconnectedManually = false;
    bool isExpectingHandover = false;

    // The stream
    DisplayPreset currentPreset = DisplayPreset::native;
    StreamQuality currentQuality = StreamQuality::automatic;
    PavoScreenMode displayMode = PavoScreenMode::extend;
    PavoScreenPosition displayPosition = PavoScreenPosition::right;
    int selectedDisplayIndex = virtualDisplayIndex;
    bool isProMotion = true;
    std::string negotiatedCodec = "hevc";
    std::int64_t currentFps = 0;
    std::int64_t latencyMs = 0;
    double bitrateMbps = 0;

    // Tablets within reach
    std::vector<PavoDiscoveredDevice> discoveredDevices;
    std::vector<PavoUsbDevice> usbDevices;
    std::vector<PavoTailscalePeer> tailscalePeers;

    // Pairing
    std::optional<PavoPendingAuth> pendingAuth;
    std::vector<PairedDevice> pairedDevices;
    std::string activeQRPairingToken;
    /// The key that the QR code hands out; absent while the keyring cannot be read.
    std::optional<PavoTLSCredential> transportCredential;

    // This computer
    std::optional<std::string> myWifiIP;
    std::optional<std::string> myTailscaleIP;
    std::optional<std::string> myUsbIP;
    bool isHeadless = false;
    bool isAccessibilityTrusted = false;
    bool isScreenCaptureTrusted = false;

    // Preferences
    bool launchAtLogin = false;
    bool autoConnectEnabled = true;
    bool autoTrustUSB = true;
    bool autoApproveHeadless = true;
    bool keepHeadlessDisplayActive = true;

    bool operator==(const HostState&) const = default;
};

}  // namespace pavo
