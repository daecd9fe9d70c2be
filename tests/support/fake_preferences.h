#pragma once

#include <map>
#include <string>

#include "platform/preferences.h"

namespace pavo::test {

/// Preferences in memory, in the host's domain. For use from one thread.
struct FakePreferences final : Preferences {
    std::map<std::string, Value> values;

    std::optional<Value> value(std::string_view key) const override {
        const auto found = values.find(std::string(key));
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }

    void set(std::string_view key, Value value) override {
        values[std::string(key)] = std::move(value);
    }

    void remove(std::string_view key) override { values.erase(std::string(key)); }

    bool removeDomain(std::string_view name) override {
        if (!isDomainRemovable) return false;
        if (name == "com.morvath.pavoline.mac") values.clear();
        return true;
    }

    /// Makes the domain's file stay where it is.
    bool isDomainRemovable = true;
};

}  // namespace pavo::test
