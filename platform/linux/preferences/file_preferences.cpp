#include "platform/linux/preferences/file_preferences.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/linux/user_files.h"
#include "platform/log.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr Log logger{"Preferences"};

std::string contentOf(const fs::path& file) {
    std::ostringstream content;
    content << std::ifstream(file).rdbuf();
    return content.str();
}

}  // namespace

fs::path FilePreferences::defaultFolder() {
    return userConfigFolder() / "pavoline";
}

FilePreferences::FilePreferences(std::string_view domain, fs::path folder)
    : folder_(std::move(folder)), file_(fileOf(domain)) {
    load(*state_.lock());
}

std::optional<Preferences::Value> FilePreferences::value(std::string_view key) const {
    const auto state = state_.lock();
    const auto found = state->values.find(key);
    if (found == state->values.end()) return std::nullopt;
    return found->second;
}

void FilePreferences::set(std::string_view key, Value value) {
    const auto state = state_.lock();
    const auto found = state->values.find(key);
    const bool isChange = found == state->values.end() || found->second != value;
    state->values.insert_or_assign(std::string(key), std::move(value));
    if (isChange || state->hasUnsavedChanges) save(*state);
}

void FilePreferences::remove(std::string_view key) {
    const auto state = state_.lock();
    if (state->values.erase(std::string(key)) > 0) save(*state);
}

bool FilePreferences::removeDomain(std::string_view name) {
    const auto state = state_.lock();
    const auto file = fileOf(name);
    std::error_code error;
    fs::remove(file, error);
    if (error) logger.error("Could not remove the preferences: {}", error.message());
    if (file == file_) {
        *state = {.isFileDamaged = state->isFileDamaged && error, .hasUnsavedChanges = bool(error)};
    }
    return !error;
}

fs::path FilePreferences::fileOf(std::string_view domain) const {
    return folder_ / fmt::format("{}.json", domain);
}

void FilePreferences::load(State& state) const {
    if (std::error_code error; !fs::exists(file_, error) && !error) return;
    if (auto values = parsePreferences(contentOf(file_))) {
        state.values = std::move(*values);
        return;
    }
    state.isFileDamaged = true;
    try {
        moveDamagedFileAside(state);
    } catch (const std::system_error& error) {
        logger.error("Could not read the preferences or move them aside: {}",
                     error.code().message());
    }
}

void FilePreferences::save(State& state) const {
    try {
        if (state.isFileDamaged) moveDamagedFileAside(state);
        replaceFile(file_, printPreferences(state.values));
        state.hasUnsavedChanges = false;
    } catch (const std::system_error& error) {
        const bool isKnown = std::exchange(state.hasUnsavedChanges, true);
        if (!isKnown) logger.error("Could not save the preferences: {}", error.code().message());
    }
}

void FilePreferences::moveDamagedFileAside(State& state) const {
    if (fs::exists(file_)) {
        const auto numbered = [&](int n) {
            return fmt::format("{}.damaged-{}", file_.string(), n);
        };
        int number = 1;
        while (fs::exists(numbered(number))) ++number;
        const fs::path aside = numbered(number);
        fs::rename(file_, aside);
        logger.error("The preferences could not be read, and are kept as {}",
                     aside.filename().string());
    }
    state.isFileDamaged = false;
}

}  // namespace pavo
