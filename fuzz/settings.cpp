// The preferences file, and every setting read from it in each way that the host reads settings.
// Writing what was read and reading it again must give the same values.

#include "fuzz/fuzzed_input.h"
#include "platform/linux/preferences/preferences_json.h"
#include "shared/protocol/screen_mode.h"
#include "shared/settings/display_preset.h"
#include "shared/settings/settings_store.h"
#include "shared/settings/stream_quality.h"
#include "tests/support/fake_preferences.h"

using namespace pavo;

namespace {

void readEverySetting(const PreferenceValues& values) {
    test::FakePreferences preferences;
    for (const auto& [key, value] : values) preferences.set(key, value);
    const PavoSettingsStore settings(preferences);
    for (const PavoSettingsKey key : allCases<PavoSettingsKey>()) {
        settings.boolValue(key);
        settings.integer(key);
        settings.doubleValue(key);
        settings.string(key);
        settings.data(key);
        settings.enumValue<DisplayPreset>(key);
        settings.enumValue<StreamQuality>(key);
        settings.enumValue<PavoScreenMode>(key);
        settings.enumValue<PavoScreenPosition>(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto values = parsePreferences(asText({data, size}));
    if (!values) return 0;
    readEverySetting(*values);
    fuzz::require(parsePreferences(printPreferences(*values)) == values,
                  "the preferences survive saving");
    return 0;
}
