#pragma once

#include <filesystem>

#include "platform/guarded.h"
#include "platform/linux/preferences/preferences_json.h"
#include "platform/preferences.h"

namespace pavo {

/// Preferences in one JSON file per domain, which is read once and replaced atomically. A file that
/// is damaged or unreadable counts as empty and is moved aside, never written over.
class FilePreferences final : public Preferences {
public:
    /// `pavoline` in the user's configuration folder.
    static std::filesystem::path defaultFolder();

    explicit FilePreferences(std::string_view domain,
                             std::filesystem::path folder = defaultFolder());

    std::optional<Value> value(std::string_view key) const override;
    void set(std::string_view key, Value value) override;
    void remove(std::string_view key) override;
    bool removeDomain(std::string_view name) override;

private:
    struct State {
        PreferenceValues values;
        /// The file could not be read, and has not been moved aside yet.
        bool isFileDamaged = false;
        bool hasUnsavedChanges = false;
    };

    std::filesystem::path fileOf(std::string_view domain) const;
    void load(State& state) const;
    void save(State& state) const;
    void moveDamagedFileAside(State& state) const;

    const std::filesystem::path folder_;
    const std::filesystem::path file_;
    Guarded<State> state_;
};

}  // namespace pavo
