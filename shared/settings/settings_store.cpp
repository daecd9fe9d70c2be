/*
 * Reads and writes typed preferences over a store of loosely typed values. Each getter goes
 * through `read`, which looks up the key's text and hands what it finds to one of the converters
 * above it. Those decide what a value of another type becomes, so a flag that was stored as text
 * or as a number still reads as a flag. The setters meet in `set`, and the object itself keeps
 * only a reference to the preferences, which must outlive it.
 */
#include "shared/settings/settings_store.h"

#include <charconv>
#include <cmath>

#include <fmt/core.h>

#include "platform/text.h"

namespace pavo {
namespace {

using Value = Preferences::Value;

std::optional<double> asNumber(const Value& value) {
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
    if (const auto* number = std::get_if<double>(&value)) return *number;
    return std::nullopt;
}

std::int64_t leadingInteger(std::string_view text) {
    std::int64_t number = 0;
    // On failure or overflow `from_chars` leaves `number` at 0, and it stops at the first
    // character that doesn't fit: "42px" gives 42, "px" gives 0.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

std::int64_t asInteger(const Value& value) {
    // Whole numbers return before the detour through double, which would round those beyond 2^53.
    if (const auto* whole = std::get_if<std::int64_t>(&value)) return *whole;
    if (const auto* text = std::get_if<std::string>(&value)) return leadingInteger(trimmed(*text));
    const double number = asNumber(value).value_or(0);
    // Casting a double that int64 can't hold is undefined, so such values give 0, and so does NaN,
    // which fails the comparison. Fractions are cut: 2.9 gives 2.
    return std::abs(number) < 0x1p63 ? static_cast<std::int64_t>(number) : 0;
}

bool asBool(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        const auto word = lowercased(trimmed(*text));
        // " Yes " and "1" are true; "on" and "0" are false.
        return word == "true" || word == "yes" || leadingInteger(word) != 0;
    }
    return asNumber(value).value_or(0) != 0;
}

std::optional<std::string> asString(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    // Doubles must come before the integer branch, which would turn 2.5 into "2". Flags do take
    // that branch and become "1" or "0".
    if (const auto* number = std::get_if<double>(&value)) return fmt::format("{}", *number);
    if (asNumber(value)) return std::to_string(asInteger(value));
    return std::nullopt;
}

std::optional<Bytes> asData(const Value& value) {
    if (const auto* bytes = std::get_if<Bytes>(&value)) return *bytes;
    return std::nullopt;
}

template <class T>
std::optional<T> read(const Preferences& defaults, PavoSettingsKey key, auto convert) {
    const auto value = defaults.value(rawValue(key));
    if (!value) return std::nullopt;
    return convert(*value);
}

}  // namespace

std::optional<bool> PavoSettingsStore::boolValue(PavoSettingsKey key) const {
    return read<bool>(defaults_, key, asBool);
}

std::optional<std::int64_t> PavoSettingsStore::integer(PavoSettingsKey key) const {
    return read<std::int64_t>(defaults_, key, asInteger);
}

std::optional<double> PavoSettingsStore::doubleValue(PavoSettingsKey key) const {
    return read<double>(defaults_, key, asNumber);
}

std::optional<std::string> PavoSettingsStore::string(PavoSettingsKey key) const {
    return read<std::string>(defaults_, key, asString);
}

std::optional<Bytes> PavoSettingsStore::data(PavoSettingsKey key) const {
    return read<Bytes>(defaults_, key, asData);
}

bool PavoSettingsStore::resetAll(std::string_view domainName,
                                 std::span<const PavoSettingsKey> keys) {
    const bool isRemoved = defaults_.removeDomain(domainName);
    // The keys are removed even if the domain could not be, and the result tells only of the
    // domain.
    for (const auto key : keys) remove(key);
    return isRemoved;
}

void PavoSettingsStore::set(Value value, PavoSettingsKey key) {
    defaults_.set(rawValue(key), std::move(value));
}

}  // namespace pavo
