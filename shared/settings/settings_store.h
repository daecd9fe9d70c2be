#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/preferences.h"
#include "shared/settings/settings_key.h"

namespace pavo {

/// A typed view of the preferences. A getter gives nothing when nothing is stored, so that each
/// caller applies its own default. Never fails; thread-safe.
class PavoSettingsStore {
public:
    explicit PavoSettingsStore(Preferences& defaults) : defaults_(defaults) {}

    /// These two read any stored value: numbers and texts are converted, the rest is false or 0.
    std::optional<bool> boolValue(PavoSettingsKey key) const;
    std::optional<std::int64_t> integer(PavoSettingsKey key) const;

    /// Reads numbers only.
    std::optional<double> doubleValue(PavoSettingsKey key) const;

    /// Reads texts, and numbers as their text.
    std::optional<std::string> string(PavoSettingsKey key) const;

    std::optional<Bytes> data(PavoSettingsKey key) const;

    template <TextEnum E>
    std::optional<E> enumValue(PavoSettingsKey key) const {
        const auto text = string(key);
        return text ? fromRawValue<E>(*text) : std::nullopt;
    }

    void setBool(bool value, PavoSettingsKey key) { set(value, key); }
    void setInteger(std::int64_t value, PavoSettingsKey key) { set(value, key); }
    void setDouble(double value, PavoSettingsKey key) { set(value, key); }
    void setString(std::string_view value, PavoSettingsKey key) { set(std::string(value), key); }
    void setData(Bytes value, PavoSettingsKey key) { set(std::move(value), key); }
    void setEnumValue(TextEnum auto value, PavoSettingsKey key) { setString(rawValue(value), key); }

    void remove(PavoSettingsKey key) { defaults_.remove(rawValue(key)); }

    /// Removes the whole domain, and then `keys` from the program's own. False when the domain
    /// could not be removed.
    bool resetAll(std::string_view domainName, std::span<const PavoSettingsKey> keys);

    Preferences& defaults() const { return defaults_; }

private:
    void set(Preferences::Value value, PavoSettingsKey key);

    Preferences& defaults_;
};

}  // namespace pavo
