#include "host/controller/host_settings.h"

#include <array>

namespace pavo {
namespace {

using Key = PavoSettingsKey;

constexpr std::string_view pairedDeviceNamesKey = "pavoline_paired_device_names";
constexpr auto defaultVpnPort = "9339";

template <class T>
void setOrRemove(PavoSettingsStore& store, std::optional<T> value, Key key) {
    if (!value) {
        store.remove(key);
    } else if constexpr (TextEnum<T>) {
        store.setEnumValue(*value, key);
    } else {
        store.setBool(*value, key);
    }
}

TextMap textMap(const Preferences& defaults, std::string_view key) {
    const auto value = defaults.value(key);
    return value && std::holds_alternative<TextMap>(*value) ? std::get<TextMap>(*value) : TextMap{};
}

}  // namespace

bool PavoMacSettings::autoTrustUSB() const {
    return store_.boolValue(Key::autoTrustUSB).value_or(true);
}

void PavoMacSettings::setAutoTrustUSB(bool value) {
    store_.setBool(value, Key::autoTrustUSB);
}

bool PavoMacSettings::keepHeadlessDisplayActive() const {
    return store_.boolValue(Key::keepHeadlessDisplayActive).value_or(true);
}

void PavoMacSettings::setKeepHeadlessDisplayActive(bool value) {
    store_.setBool(value, Key::keepHeadlessDisplayActive);
}

bool PavoMacSettings::hasCompletedOnboarding() const {
    return store_.boolValue(Key::hasCompletedOnboarding).value_or(false);
}

void PavoMacSettings::setHasCompletedOnboarding(bool value) {
    store_.setBool(value, Key::hasCompletedOnboarding);
}

std::optional<bool> PavoMacSettings::autoConnect() const {
    return store_.boolValue(Key::autoConnect);
}

void PavoMacSettings::setAutoConnect(std::optional<bool> value) {
    setOrRemove(store_, value, Key::autoConnect);
}

std::optional<bool> PavoMacSettings::autoApproveHeadless() const {
    return store_.boolValue(Key::autoApproveHeadless);
}

void PavoMacSettings::setAutoApproveHeadless(std::optional<bool> value) {
    setOrRemove(store_, value, Key::autoApproveHeadless);
}

std::optional<DisplayPreset> PavoMacSettings::displayPreset() const {
    return store_.enumValue<DisplayPreset>(Key::displayPreset);
}

void PavoMacSettings::setDisplayPreset(std::optional<DisplayPreset> value) {
    setOrRemove(store_, value, Key::displayPreset);
}

std::optional<PavoScreenMode> PavoMacSettings::displayMode() const {
    return store_.enumValue<PavoScreenMode>(Key::displayMode);
}

void PavoMacSettings::setDisplayMode(std::optional<PavoScreenMode> value) {
    setOrRemove(store_, value, Key::displayMode);
}

std::optional<PavoScreenPosition> PavoMacSettings::displayPosition() const {
    return store_.enumValue<PavoScreenPosition>(Key::displayPosition);
}

void PavoMacSettings::setDisplayPosition(std::optional<PavoScreenPosition> value) {
    setOrRemove(store_, value, Key::displayPosition);
}

std::optional<StreamQuality> PavoMacSettings::streamQuality() const {
    return store_.enumValue<StreamQuality>(Key::streamQuality);
}

void PavoMacSettings::setStreamQuality(std::optional<StreamQuality> value) {
    setOrRemove(store_, value, Key::streamQuality);
}

TextMap PavoMacSettings::pairedTailscaleIPs() const {
    return textMap(store_.defaults(), rawValue(Key::pairedTailscaleIPs));
}

void PavoMacSettings::setPairedTailscaleIPs(TextMap addresses) {
    store_.defaults().set(rawValue(Key::pairedTailscaleIPs), std::move(addresses));
}

TextMap PavoMacSettings::pairedDeviceNames() const {
    return textMap(store_.defaults(), pairedDeviceNamesKey);
}

void PavoMacSettings::setPairedDeviceNames(TextMap names) {
    store_.defaults().set(pairedDeviceNamesKey, std::move(names));
}

std::string PavoMacSettings::vpnHost() const {
    return store_.string(Key::vpnHost).value_or("");
}

void PavoMacSettings::setVpnHost(std::string_view text) {
    store_.setString(text, Key::vpnHost);
}

std::string PavoMacSettings::vpnPort() const {
    return store_.string(Key::vpnPort).value_or(defaultVpnPort);
}

void PavoMacSettings::setVpnPort(std::string_view text) {
    store_.setString(text, Key::vpnPort);
}

bool PavoMacSettings::reset(std::string_view domainName) {
    constexpr std::array keys{Key::legacyTrustedDevices,
                              Key::displayPreset,
                              Key::displayMode,
                              Key::displayPosition,
                              Key::autoConnect,
                              Key::autoApproveHeadless,
                              Key::keepHeadlessDisplayActive,
                              Key::pairedTailscaleIPs,
                              Key::autoTrustUSB,
                              Key::vpnHost,
                              Key::streamQuality};
    return store_.resetAll(domainName, keys);
}

void PavoMacSettings::removeLegacyTrustedDevices() {
    store_.remove(Key::legacyTrustedDevices);
}

}  // namespace pavo
