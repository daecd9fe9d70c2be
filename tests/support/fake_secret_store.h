#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/secret_store.h"

namespace pavo::test {

/// A keyring in memory that holds the items of one service. For use from one thread.
struct FakeSecretStore final : SecretStore {
    /// By account.
    std::map<std::string, std::string> items;

    /// Makes every call fail.
    std::optional<Failure::Status> outage;
    /// Makes changes fail, while items can still be read.
    std::optional<Failure::Status> writeOutage;

    /// Called as each change begins, so it may still cause an outage for that one.
    std::function<void()> onChange;

    /// Attempts, failed ones too.
    int lookups = 0;
    int writes = 0;

    std::optional<std::string> lookup(const std::string&, const std::string& account) override {
        ++lookups;
        if (outage) throw Failure(*outage);
        return items.contains(account) ? std::optional(items.at(account)) : std::nullopt;
    }

    void store(const std::string&, const std::string& account, const std::string& value) override {
        beginChange();
        items[account] = value;
    }

    void remove(const std::string&, const std::optional<std::string>& account) override {
        beginChange();
        std::erase_if(items, [&](const auto& item) { return !account || item.first == account; });
    }

private:
    void beginChange() {
        ++writes;
        if (onChange) onChange();
        if (const auto status = outage ? outage : writeOutage) throw Failure(*status);
    }
};

}  // namespace pavo::test
