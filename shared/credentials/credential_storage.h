#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "shared/protocol/json_record.h"

namespace pavo {

/// Keeps records as JSON text wherever its two functions do. What they throw passes through.
struct PavoCredentialStorage {
    std::function<std::optional<std::string>(const std::string& key)> read;
    std::function<void(const std::string& key, const std::string& text)> write;

    /// Nothing when the record is absent or damaged.
    template <class Record>
    std::optional<Record> load(const std::string& key) const {
        const auto text = read(key);
        return text ? json::decode<Record>(*text) : std::nullopt;
    }

    void save(const auto& record, const std::string& key) const {
        const auto text = json::encode(record);
        if (!text) throw std::runtime_error("The credentials hold a date that can't be stored.");
        write(key, *text);
    }
};

}  // namespace pavo
