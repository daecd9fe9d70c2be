/*
 * Checks that the settings keys match their stored texts and that `PavoSettingsStore` converts
 * stored values between kinds. Each row of the table puts one value into fresh preferences and
 * reads it back through all five getters.
 */
#include "shared/settings/settings_store.h"

#include <gmock/gmock.h>

#include "tests/support/fake_preferences.h"

namespace pavo::test {
namespace {

using Key = PavoSettingsKey;

TEST(SettingsKey, TextsLineUpWithTheirCases) {
    // Checking keys along the list and its very last case reveals a text that was added or left
    // out, since that would shift those after it.
    EXPECT_EQ(fromRawValue<Key>("pavoline_trusted_devices"), Key::legacyTrustedDevices);
    EXPECT_EQ(fromRawValue<Key>("pavoline_background_stream"), Key::keepStreamingInBackground);
    EXPECT_EQ(allCases<Key>().back(), Key::legacyLowLatencyAudio);
}

TEST(SettingsStore, ConvertsAValueOfAnotherKindWhereThatMakesSense) {
    // Conversions are not symmetrical: the text "2.5" gives the integer 2 but no double. 1e300 is
    // beyond 64 bits and gives 0, and bytes read as false and 0 rather than as absent.
    const struct {
        std::optional<Preferences::Value> stored;
        std::optional<bool> asBool;
        std::optional<std::int64_t> asInteger;
        std::optional<double> asDouble;
        std::optional<std::string> asString;
        std::optional<Bytes> asData;
    } cases[] = {
        {},
        {false, false, 0, 0, "0"},
        {std::int64_t{9400}, true, 9400, 9400, "9400"},
        {2.5, true, 2, 2.5, "2.5"},
        {1e300, true, 0, 1e300, "1e+300"},
        {"2.5", true, 2, {}, "2.5"},
        {"YES", true, 0, {}, "YES"},
        {"false", false, 0, {}, "false"},
        {Bytes{1}, false, 0, {}, {}, Bytes{1}},
    };
    for (const auto& c : cases) {
        // The row's index names the failing case.
        SCOPED_TRACE(&c - cases);
        FakePreferences preferences;
        if (c.stored) preferences.set("preferred_fps", *c.stored);
        const PavoSettingsStore store(preferences);
        EXPECT_EQ(store.boolValue(Key::preferredFPS), c.asBool);
        EXPECT_EQ(store.integer(Key::preferredFPS), c.asInteger);
        EXPECT_EQ(store.doubleValue(Key::preferredFPS), c.asDouble);
        EXPECT_EQ(store.string(Key::preferredFPS), c.asString);
        EXPECT_EQ(store.data(Key::preferredFPS), c.asData);
    }
}

}  // namespace
}  // namespace pavo::test
