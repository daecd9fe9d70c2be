#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/protocol/screen_mode.h"
#include "shared/settings/display_preset.h"
#include "shared/settings/settings_store.h"
#include "shared/settings/stream_quality.h"

namespace pavo {

/// The host's preferences with their types and defaults. It holds no values itself, so any number
/// of these agree. Setting an optional to nothing removes its key.
class PavoMacSettings {
public:
    /// Where the host's preferences are kept.
    static constexpr std::string_view domain = "com.morvath.pavoline.mac";

    explicit PavoMacSettings(Preferences& preferences) : store_(preferences) {}

    /// True by default.
    bool autoTrustUSB() const;
    void setAutoTrustUSB(bool value);

    /// True by default.
    bool keepHeadlessDisplayActive() const;
    void setKeepHeadlessDisplayActive(bool value);

    bool hasCompletedOnboarding() const;
    void setHasCompletedOnboarding(bool value);

    std::optional<bool> autoConnect() const;
    void setAutoConnect(std::optional<bool> value);

    std::optional<bool> autoApproveHeadless() const;
    void setAutoApproveHeadless(std::optional<bool> value);

    std::optional<DisplayPreset> displayPreset() const;
    void setDisplayPreset(std::optional<DisplayPreset> value);

    std::optional<PavoScreenMode> displayMode() const;
    void setDisplayMode(std::optional<PavoScreenMode> value);

    std::optional<PavoScreenPosition> displayPosition() const;
    void setDisplayPosition(std::optional<PavoScreenPosition> value);

    std::optional<StreamQuality> streamQuality() const;
    void setStreamQuality(std::optional<StreamQuality> value);

    /// By device id.
    TextMap pairedTailscaleIPs() const;
    void setPairedTailscaleIPs(TextMap addresses);

    /// By device id.
    TextMap pairedDeviceNames() const;
    void setPairedDeviceNames(TextMap names);

    /// The address to connect to by hand, as typed. Empty by default.
    std::string vpnHost() const;
    void setVpnHost(std::string_view text);

    /// "9339" by default.
    std::string vpnPort() const;
    void setVpnPort(std::string_view text);

    /// Clears everything for a factory reset, the copy of the device identifier included. False
    /// when the stored preferences could not be removed.
    bool reset(std::string_view domainName = domain);

    void removeLegacyTrustedDevices();

private:
    PavoSettingsStore store_;
};

}  // namespace pavo
